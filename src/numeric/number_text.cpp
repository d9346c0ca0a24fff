/*
 * Formats a double with std::to_chars and no format argument, which yields the shortest
 * round-tripping text.
 */
#include "numeric/number_text.h"

#include <charconv>

namespace numeric {

void appendShortest(std::string& out, double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // result.ptr marks the end of the written characters.
  out.append(buffer, result.ptr);
}

std::string shortest(double value) {
  std::string out;
  appendShortest(out, value);
  return out;
}

}  // namespace numeric
