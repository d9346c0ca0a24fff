#include "records/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace records {
namespace {

std::string rightAligned(int w, std::string_view body) {
  if (w <= 0) return {};
  if (static_cast<int>(body.size()) > w) return std::string(w, '*');
  return std::string(w - body.size(), ' ') + std::string(body);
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

}  // namespace

std::string F(int w, int d, float value) {
  if (!std::isfinite(value)) return nonFinite(w, value);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", d, static_cast<double>(value));
  return rightAligned(w, dropSignOfZero(buffer));
}

std::string E(int w, int d, float value) {
  if (!std::isfinite(value)) return nonFinite(w, value);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*E", d, static_cast<double>(value));
  std::string body = buffer;
  const auto e = body.find('E');
  const int exponent = std::atoi(body.c_str() + e + 1);
  const char sign = exponent < 0 ? '-' : '+';
  const int magnitude = std::abs(exponent);
  char tail[16];
  if (magnitude < 100) {
    std::snprintf(tail, sizeof tail, "E%c%02d", sign, magnitude);
  } else {
    std::snprintf(tail, sizeof tail, "%c%03d", sign, magnitude);
  }
  body = body.substr(0, e) + tail;
  return rightAligned(w, dropSignOfZero(body));
}

std::string I(int w, int32_t value) {
  return rightAligned(w, std::to_string(value));
}

std::string A(int w, std::string_view text) {
  std::string field(text.substr(0, static_cast<size_t>(w)));
  field.resize(static_cast<size_t>(w), ' ');
  return field;
}

std::string X(int n) { return std::string(static_cast<size_t>(n), ' '); }

std::string freeValue(int32_t value) { return std::to_string(value); }

std::string freeValue(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace records
