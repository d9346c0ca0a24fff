// Message text that shows every byte it was given: what a user typed or named
// may hold any byte, and a message must neither hide part of it nor send raw
// control bytes to the terminal.
#pragma once

#include <string>
#include <string_view>

#include "text/escape.h"  // text::escaped and text::quoted, for every message

namespace files {

// The system's reason for an error number ("No space left on device").
std::string systemReason(int errorNumber);

// True when the text holds a control byte (below 0x20, or 0x7f).
bool hasControlByte(std::string_view text);

}  // namespace files
