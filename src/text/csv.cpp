/*
 * Splits a line at every comma with no quoting, trimming each field; the text after the last comma
 * is always taken as a final field.
 */
#include "text/csv.h"

#include "text/numbers.h"

namespace text {

std::vector<std::string> splitCsv(std::string_view line) {
  std::vector<std::string> fields;
  for (std::size_t start = 0;;) {
    const auto comma = line.find(',', start);
    fields.push_back(trimmed(line.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

}  // namespace text
