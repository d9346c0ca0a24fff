// Every field kind over extreme widths and decimal counts: the field, a field
// of asterisks, or an empty field for a width of 0 or less. Run under the
// sanitizers too (make test-sanitize), where an overflowing buffer would show.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>

#include "records/format.h"

namespace {

using records::A;
using records::E;
using records::F;
using records::I;
using records::X;

TEST(FieldLimits, ExtremeWidthsAndDecimalCounts) {
  const float big = std::numeric_limits<float>::max();
  const std::string stars5(5, '*');
  struct Case {
    const char* what;
    std::string got;
    std::string want;
  };
  // F80.70 of 1 takes 72 columns for '1.' and 70 zeros, padded with 8 blanks; at 71 columns it no
  // longer fits and becomes all asterisks. A width of 0 or below gives an empty field whatever the
  // decimal count. A negative or oversized decimal count in a positive width gives asterisks. I10
  // cannot hold the 11 characters of -2147483648.
  const Case cases[] = {
      {"F 80.70 fits", F(80, 70, 1.0f), std::string(8, ' ') + "1." + std::string(70, '0')},
      {"F 71.70 one column short", F(71, 70, 1.0f), std::string(71, '*')},
      {"F more decimals than columns", F(5, INT_MAX, 1.0f), stars5},
      {"F negative decimals", F(5, -1, 1.0f), stars5},
      {"F negative decimals, infinity", F(5, -1, std::numeric_limits<float>::infinity()), stars5},
      {"F zero decimals", F(5, 0, 2.5f), "    2"},
      {"F largest real", F(50, 2, big), "        340282346638528859811704183484516925440.00"},
      {"F width 0", F(0, 2, 1.0f), ""},
      {"F width INT_MIN", F(INT_MIN, 2, 1.0f), ""},
      {"E 80.70 fits", E(80, 70, -2.0f), std::string(3, ' ') + "-2." + std::string(70, '0') + "E+00"},
      {"E more decimals than columns", E(5, 5, 1.0f), stars5},
      {"E negative decimals", E(5, -3, 1.0f), stars5},
      {"E width negative", E(-4, 2, 1.0f), ""},
      {"E smallest subnormal", E(12, 4, 1e-45f), "  1.4013E-45"},
      {"I width negative", I(-1, 7), ""},
      {"I smallest integer", I(11, INT32_MIN), "-2147483648"},
      {"I smallest integer too narrow", I(10, INT32_MIN), std::string(10, '*')},
      {"A width negative", A(-1, "text"), ""},
      {"A width INT_MIN", A(INT_MIN, "text"), ""},
      {"A cuts", A(2, "text"), "te"},
      {"X negative", X(-5), ""},
      {"X INT_MIN", X(INT_MIN), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Sweeps widths and decimal counts from -3 to 130 over signed zeros, the extremes, a subnormal,
// infinity and NaN. Whatever the content, each field is exactly max(w, 0) characters long, so no
// case writes past or short of its width.
TEST(FieldLimits, EveryWidthAndDecimalCountGivesAFieldOfItsWidth) {
  const float values[] = {0.0f, -0.0f, 1.0f, -1.5f, 3.4e38f, -1e-45f, 1e-30f, 12345.678f,
                          std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (int w = -3; w <= 130; ++w) {
    for (int d = -3; d <= 130; ++d) {
      for (const float v : values) {
        const size_t want = w > 0 ? static_cast<size_t>(w) : 0;
        // ASSERT stops at the first mismatch, so this sweep of hundreds of thousands of checks
        // reports one failure rather than flooding the log.
        ASSERT_EQ(F(w, d, v).size(), want) << "F" << w << "." << d << " " << v;
        ASSERT_EQ(E(w, d, v).size(), want) << "E" << w << "." << d << " " << v;
      }
    }
    ASSERT_EQ(I(w, INT32_MIN).size(), w > 0 ? static_cast<size_t>(w) : 0u);
    ASSERT_EQ(A(w, "abc").size(), w > 0 ? static_cast<size_t>(w) : 0u);
    ASSERT_EQ(X(w).size(), w > 0 ? static_cast<size_t>(w) : 0u);
  }
}

}  // namespace
