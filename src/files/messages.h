// Message text that shows every byte it was given: what a user typed or named
// may hold any byte, and a message must neither hide part of it nor send raw
// control bytes to the terminal.
#pragma once

#include <string>
#include <string_view>

namespace files {

// The text with every byte outside printable ASCII written as \xHH and the
// backslash itself as \\; nothing is dropped, so a NUL cuts nothing.
std::string escaped(std::string_view text);

// The text quoted for a message: 'text', escaped.
std::string quoted(std::string_view text);

// The system's reason for an error number ("No space left on device").
std::string systemReason(int errorNumber);

// True when the text holds a control byte (below 0x20, or 0x7f).
bool hasControlByte(std::string_view text);

}  // namespace files
