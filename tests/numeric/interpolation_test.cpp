/*
 * Checks that ALGIP, given a point, knots, values and a count, reproduces a polynomial of lower
 * degree than the count, hits its knots exactly, and returns the first value for a count of one.
 */
#include "numeric/interpolation.h"

#include <gtest/gtest.h>

namespace {

TEST(ALGIP, ReproducesPolynomialsThroughItsPoints) {
  const float xa[] = {1.0f, 2.0f, 3.5f, 4.0f};
  float cubic[4], line[4];
  for (int k = 0; k < 4; ++k) {
    const float x = xa[k];
    cubic[k] = 2.0f - x + 0.5f * x * x - 0.25f * x * x * x;
    line[k] = 3.0f * x - 1.0f;
  }
  EXPECT_NEAR(numeric::ALGIP(0.0f, xa, cubic, 4), 2.0f, 1e-5f);
  EXPECT_NEAR(numeric::ALGIP(3.5f, xa, cubic, 4), cubic[2], 1e-5f);
  EXPECT_NEAR(numeric::ALGIP(0.0f, xa, line, 2), -1.0f, 1e-6f);
  EXPECT_EQ(numeric::ALGIP(7.0f, xa, line, 1), line[0]);
}

}  // namespace
