#include "optimize/local_search.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace optimize {
namespace {

// The next blank-separated word of a line, or an empty one at its end (a
// newline ends the line).
std::string_view nextWord(std::string_view& rest) {
  rest = rest.substr(0, rest.find('\n'));
  const auto begin = rest.find_first_not_of(' ');
  if (begin == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(begin);
  const auto end = std::min(rest.find(' '), rest.size());
  const auto word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

// A hexadecimal float as printf's %a writes it ("-0x1.8p+1", "inf", "nan").
bool readHex(std::string_view word, double& value) {
  const bool negative = !word.empty() && word.front() == '-';
  if (negative) word.remove_prefix(1);
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    word.remove_prefix(2);
  } else if (word != "inf" && word != "nan") {
    return false;
  }
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::hex);
  if (error != std::errc() || end != word.data() + word.size()) return false;
  if (negative) value = -value;
  return true;
}

void appendHex(std::string& line, double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::hex);
  line += std::signbit(value) ? " -" : " ";
  if (std::isfinite(value)) line += "0x";
  line.append(buffer, result.ptr);
}

}  // namespace

// Written and read with std::to_chars and std::from_chars: exact both ways,
// in %a's form, and untouched by the locale, unlike printf and strtod.
std::string numbersLine(std::string_view tag, std::span<const double> values) {
  std::string line(tag);
  for (const double v : values) appendHex(line, v);
  line += '\n';
  return line;
}

bool readNumbersLine(std::string_view line, std::string_view tag, std::span<double> values) {
  if (nextWord(line) != tag) return false;
  for (double& v : values) {
    if (!readHex(nextWord(line), v)) return false;
  }
  return nextWord(line).empty();
}

std::string problemLine(const LocalProblem& problem) {
  std::vector<double> numbers{static_cast<double>(problem.constraints), problem.step};
  numbers.insert(numbers.end(), problem.start.begin(), problem.start.end());
  return numbersLine("problem", numbers);
}

bool readProblemLine(std::string_view line, LocalProblem& problem) {
  // The count of numbers follows from the line; at least M, STEP and one X.
  std::size_t count = 0;
  for (std::string_view rest = line; !nextWord(rest).empty();) ++count;
  if (count < 4) return false;
  std::vector<double> numbers(count - 1);
  if (!readNumbersLine(line, "problem", numbers)) return false;
  const double m = numbers[0];
  if (!(m >= 0.0 && m <= 1e6 && m == std::floor(m)) || !(numbers[1] > 0.0 && std::isfinite(numbers[1]))) {
    return false;
  }
  problem.constraints = static_cast<std::size_t>(m);
  problem.step = numbers[1];
  problem.start.assign(numbers.begin() + 2, numbers.end());
  return true;
}

}  // namespace optimize
