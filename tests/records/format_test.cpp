/*
 * Checks the fixed-width fields F, E, I, A and X against exact text. This includes unsigned
 * printed zeros, infinities, asterisks for values too wide for their field and text cut to width.
 * It then checks freeValue's shortest read-back form of reals and integers.
 */
#include "records/format.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using records::A;
using records::E;
using records::F;
using records::I;
using records::X;

struct FieldCase {
  std::string got;
  std::string want;
};

TEST(RecordFields, LayoutsOfNumbersAndText) {
  const float inf = std::numeric_limits<float>::infinity();
  // -Infinity shows as a right-aligned '-Inf' in 8 columns, while +Infinity fills all 8. E10.4 of
  // -1 needs 11 columns, so it is all asterisks.
  const FieldCase cases[] = {
      {F(8, 3, 7.904f), "   7.904"},
      {F(7, 2, 90.0f), "  90.00"},
      {F(7, 2, -10.0f), " -10.00"},
      {F(7, 2, 0.0f), "   0.00"},
      {F(7, 2, -0.001f), "   0.00"},  // no sign on a printed zero
      {F(6, 3, 0.19f), " 0.190"},
      {F(4, 2, 123.0f), "****"},      // too wide for its field
      {F(8, 3, inf), "Infinity"},
      {F(8, 3, -inf), "    -Inf"},
      {E(12, 4, 10.0f), "  1.0000E+01"},
      {E(12, 4, 0.0f), "  0.0000E+00"},
      {E(12, 4, 9.5702f), "  9.5702E+00"},
      {E(12, 4, 0.42984f), "  4.2984E-01"},
      {E(12, 4, -0.5f), " -5.0000E-01"},
      {E(15, 5, 2.5f), "    2.50000E+00"},
      {E(13, 4, 1.0e-30f), "   1.0000E-30"},
      {E(10, 4, -1.0f), "**********"},
      {I(4, 21), "  21"},
      {I(6, -508), "  -508"},
      {I(1, 12), "*"},
      {A(5, "abc"), "abc  "},
      {A(2, "abc"), "ab"},
      {X(3), "   "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Whole values lose their decimal point, as 10 does here.
TEST(RecordFields, FreeValuesUseTheFewestDigitsThatReadBack) {
  EXPECT_EQ(records::freeValue(2.56f), "2.56");
  EXPECT_EQ(records::freeValue(10.0f), "10");
  EXPECT_EQ(records::freeValue(0.1f), "0.1");
  EXPECT_EQ(records::freeValue(-3), "-3");
}

}  // namespace
