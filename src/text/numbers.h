// Reading numbers typed by people or written in tables: one rule for every
// option, grid, feed table and field file. The whole text must be a number
// once blanks (space, tab, carriage return) are trimmed from both ends; one
// leading '+' is accepted ("+2.56"), a sign after it is not; no hexadecimal,
// "inf" or "nan"; the locale plays no part. A number beyond a double's range
// is refused, unless the caller asks for it to saturate.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// The blanks that surround a field: space, tab and carriage return (a table
// written on Windows keeps its '\r' at the end of each line).
inline constexpr std::string_view BLANKS = " \t\r";

// The text without its leading and trailing blanks.
std::string trimmed(std::string_view text);

enum class OutOfRange {
  Refused,    // a number too large or too small for a double is no number
  Saturated,  // too large reads as +-infinity, too small as +-0 (plot files)
};

std::optional<double> readNumber(std::string_view text, OutOfRange outOfRange = OutOfRange::Refused);

// A whole number that fits in 64 bits, by the same rule.
std::optional<int64_t> readWhole(std::string_view text);

}  // namespace text
