// The one rule for numbers people type or tables hold, every case in a table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "text/numbers.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

TEST(ReadNumber, TheWholeTrimmedTextIsOneFiniteNumber) {
  struct Case {
    std::string text;
    std::optional<double> value;
  };
  const std::vector<Case> cases = {
      {"2.56", 2.56},
      {"-0.5", -0.5},
      {"+2.56", 2.56},  // a leading plus, as people write it
      {".5", 0.5},
      {"5.", 5.0},
      {"1e3", 1000.0},
      {"2E-2", 0.02},
      {"1e+2", 100.0},
      {"  7\t", 7.0},   // blanks around
      {"3.5\r", 3.5},   // a table written on Windows
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},  // one sign only
      {"++1", std::nullopt},
      {"--1", std::nullopt},
      {"1 2", std::nullopt},  // the whole text
      {"1,5", std::nullopt},  // no locale's decimal comma
      {"12abc", std::nullopt},
      {"0x10", std::nullopt},  // no hexadecimal
      {"inf", std::nullopt},   // finite only
      {"-infinity", std::nullopt},
      {"nan", std::nullopt},
      {"1e309", std::nullopt},  // beyond a double
      {"1e-400", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(text::readNumber(c.text), c.value) << "'" << c.text << "'";
}

// Plot files keep a number beyond a double's range as infinite (or zero),
// so the page can say what it skipped; the syntax is the same.
TEST(ReadNumber, OutOfRangeSaturatesWhenAsked) {
  struct Case {
    std::string text;
    std::optional<double> value;
  };
  const std::vector<Case> cases = {
      {"1e309", INF},
      {"-1e309", -INF},
      {"+1e309", INF},
      {"1" + std::string(400, '0'), INF},
      {"0.00001e400", INF},  // the point and the exponent together
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"100e-402", 0.0},
      {"1e99999999999999999999", INF},  // an exponent beyond 64 bits
      {"1e-99999999999999999999", 0.0},
      {"0.5", 0.5},
      {"inf", std::nullopt},
      {"1e309x", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto value = text::readNumber(c.text, text::OutOfRange::Saturated);
    EXPECT_EQ(value, c.value) << c.text;
    if (value && c.value) {
      EXPECT_EQ(std::signbit(*value), std::signbit(*c.value)) << c.text;
    }
  }
}

TEST(ReadWhole, TheWholeTrimmedTextIsOne64BitInteger) {
  struct Case {
    std::string text;
    std::optional<int64_t> value;
  };
  const std::vector<Case> cases = {
      {"42", 42},
      {"+42", 42},
      {"-7", -7},
      {" 9\r", 9},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"+-1", std::nullopt},
      {"", std::nullopt},
      {"0x1F", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(text::readWhole(c.text), c.value) << "'" << c.text << "'";
}

TEST(Trimmed, BlanksAndCarriageReturnsGoFromBothEndsOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  a b\t\r", "a b"}, {"\r\n", "\n"}, {"", ""}, {" \t\r ", ""}, {"x", "x"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(text::trimmed(in), out) << in;
}

}  // namespace
