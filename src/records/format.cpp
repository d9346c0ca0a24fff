#include "records/format.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

namespace records {
namespace {

std::string rightAligned(int w, std::string_view body) {
  if (w <= 0) return {};
  if (static_cast<int>(body.size()) > w) return std::string(w, '*');
  std::string field(static_cast<size_t>(w) - body.size(), ' ');
  field.append(body);
  return field;
}

// Infinity and NaN as a Fortran runtime writes them, shortened to fit.
std::string nonFinite(int w, float value) {
  if (std::isnan(value)) return rightAligned(w, "NaN");
  const bool negative = value < 0;
  std::string word = w >= 8 + (negative ? 1 : 0) ? "Infinity" : "Inf";
  if (negative) word = "-" + word;
  return rightAligned(w, word);
}

// A minus sign only where a digit shows it is a negative number.
std::string dropSignOfZero(std::string body) {
  if (!body.empty() && body[0] == '-' &&
      body.find_first_of("123456789") == std::string::npos) {
    body.erase(0, 1);
  }
  return body;
}

// A number's digits in the given notation with d decimals. Every such text
// is longer than d, so a field narrower than d + 1 is asterisks without
// converting, and the buffer only needs room for d digits and the float range.
std::optional<std::string> converted(int w, int d, float value, std::chars_format notation) {
  if (d >= w) return std::nullopt;
  std::string buffer(static_cast<size_t>(d) + 64, '\0');
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                    static_cast<double>(value), notation, d);
  if (result.ec != std::errc()) return std::nullopt;
  buffer.resize(static_cast<size_t>(result.ptr - buffer.data()));
  return buffer;
}

}  // namespace

std::string F(int w, int d, float value) {
  if (w <= 0) return {};
  if (d < 0) return std::string(static_cast<size_t>(w), '*');
  if (!std::isfinite(value)) return nonFinite(w, value);
  const std::optional<std::string> text = converted(w, d, value, std::chars_format::fixed);
  if (!text) return std::string(static_cast<size_t>(w), '*');
  return rightAligned(w, dropSignOfZero(*text));
}

std::string E(int w, int d, float value) {
  if (w <= 0) return {};
  if (d < 0) return std::string(static_cast<size_t>(w), '*');
  if (!std::isfinite(value)) return nonFinite(w, value);
  const std::optional<std::string> converted_ =
      converted(w, d, value, std::chars_format::scientific);
  if (!converted_) return std::string(static_cast<size_t>(w), '*');
  // The mantissa as written, then a four-character exponent: E+01, or +100
  // once the exponent needs three digits.
  const std::string_view text(*converted_);
  const auto e = text.find('e');
  std::string body(text.substr(0, e));
  const char sign = text[e + 1];
  const std::string_view digits = text.substr(e + 2);
  if (digits.size() < 3) {
    body += 'E';
    body += sign;
    if (digits.size() < 2) body += '0';
  } else {
    body += sign;
  }
  body += digits;
  return rightAligned(w, dropSignOfZero(std::move(body)));
}

std::string I(int w, int32_t value) {
  return rightAligned(w, std::to_string(value));
}

std::string A(int w, std::string_view text) {
  if (w <= 0) return {};
  std::string field(text.substr(0, static_cast<size_t>(w)));
  field.resize(static_cast<size_t>(w), ' ');
  return field;
}

std::string X(int n) { return n <= 0 ? std::string() : std::string(static_cast<size_t>(n), ' '); }

std::string freeValue(int32_t value) { return std::to_string(value); }

std::string freeValue(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace records
