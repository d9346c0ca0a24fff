#include "text/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace text {
namespace {

std::string_view withoutBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(BLANKS);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

// The digits from_chars should read: after one '+' that no sign follows.
// from_chars itself takes no '+', and "+-1" must stay unreadable.
std::optional<std::string_view> afterPlus(std::string_view text) {
  if (text.empty() || text.front() != '+') return text;
  text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  return text;
}

// For a number from_chars read to its end but found out of range: whether it
// is at least 1 in magnitude (an overflow) rather than below it (an underflow).
// Its order is where the first significant digit stands plus the exponent.
bool overflows(std::string_view number) {
  if (!number.empty() && number.front() == '-') number.remove_prefix(1);
  const auto e = number.find_first_of("eE");
  const std::string_view mantissa = number.substr(0, e);
  const auto point = std::min(mantissa.find('.'), mantissa.size());
  const auto first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return false;
  const long long order = first < point ? static_cast<long long>(point - first) - 1
                                        : -static_cast<long long>(first - point);
  if (e == std::string_view::npos) return order >= 0;
  std::string_view exponent = number.substr(e + 1);
  if (!exponent.empty() && exponent.front() == '+') exponent.remove_prefix(1);
  long long power = 0;
  const auto [end, error] = std::from_chars(exponent.data(), exponent.data() + exponent.size(), power);
  if (error == std::errc::result_out_of_range) return exponent.front() != '-';
  return power > -order - 1;
}

}  // namespace

std::string trimmed(std::string_view text) { return std::string(withoutBlanks(text)); }

std::optional<double> readNumber(std::string_view text, OutOfRange outOfRange) {
  const auto digits = afterPlus(withoutBlanks(text));
  if (!digits || digits->empty()) return std::nullopt;
  const char* end = digits->data() + digits->size();
  double value = 0.0;
  const auto [stop, error] = std::from_chars(digits->data(), end, value);
  if (stop != end) return std::nullopt;
  if (error == std::errc::result_out_of_range && outOfRange == OutOfRange::Saturated) {
    const double magnitude = overflows(*digits) ? std::numeric_limits<double>::infinity() : 0.0;
    return digits->front() == '-' ? -magnitude : magnitude;
  }
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int64_t> readWhole(std::string_view text) {
  const auto digits = afterPlus(withoutBlanks(text));
  if (!digits || digits->empty()) return std::nullopt;
  const char* end = digits->data() + digits->size();
  int64_t value = 0;
  const auto [stop, error] = std::from_chars(digits->data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace text
