// Splitting one line of a comma-separated table (feed patterns, aperture
// fields): no quoting, since every field is a name or a number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace text {

// The line's fields between commas, each trimmed of blanks (text::BLANKS).
// An empty line is one empty field; "a," is two fields, the second empty.
std::vector<std::string> splitCsv(std::string_view line);

}  // namespace text
