// What each question of the dialogue asks for, found from its prompt: the
// reply reader names the question in its messages, and the channel table asks
// a file-name question again when the name is refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace records {

// The last line of a prompt, the part that asks (earlier lines show values).
std::string_view askingLine(std::string_view prompt);

// "the lens dielectric constant" for " Enter Lens Dielectric Constant "; empty
// for a prompt the table does not know.
std::string_view questionDescription(std::string_view prompt);

// A question whose answer names a file: the channel the name is opened on and
// the width of the name field.
struct NameQuestion {
  int32_t channel = 0;
  int width = 0;
};
// The file-name question a prompt asks, or a channel of 0.
NameQuestion nameQuestion(std::string_view prompt);

// "the output file" for channel 66.
std::string roleOfChannel(int32_t channel);

}  // namespace records
