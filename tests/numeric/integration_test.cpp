/*
 * Checks SIMP on n samples spaced h apart: counts below two give zero, odd counts follow Simpson's
 * rule and even counts the composite trapezoid rule, as the closed forms and the line and cubic
 * integrals show.
 */
#include "numeric/integration.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using numeric::SIMP;

TEST(SIMP, SmallCountsFollowTheirRules) {
  const float f[] = {1.0f, 3.0f, 2.0f, 5.0f};
  const float H = 0.5f;
  EXPECT_EQ(SIMP(f, 1, H), 0.0f);
  EXPECT_FLOAT_EQ(SIMP(f, 2, H), H * (1.0f + 3.0f) / 2.0f);
  EXPECT_FLOAT_EQ(SIMP(f, 3, H), H * (1.0f + 4.0f * 3.0f + 2.0f) / 3.0f);
  // Four samples take the trapezoid rule, with inner samples weighted 2: 0.5 * (1 + 6 + 4 + 5) / 2
  // = 4.
  EXPECT_FLOAT_EQ(SIMP(f, 4, H), H * (1.0f + 2.0f * 3.0f + 2.0f * 2.0f + 5.0f) / 2.0f);
  EXPECT_EQ(SIMP(f, 0, H), 0.0f);
  EXPECT_EQ(SIMP(f, -3, H), 0.0f);
}

TEST(SIMP, ElevenSamplesOfALineGiveHalf) {
  float f[11];
  for (int i = 0; i < 11; ++i) f[i] = static_cast<float>(i) * 0.1f;
  // Samples of y = x on [0, 1]; either rule integrates a line exactly, so only rounding separates
  // the result from 0.5.
  EXPECT_NEAR(SIMP(f, 11, 0.1f), 0.5f, 1e-6f);
}

TEST(SIMP, OddCountsIntegrateCubicsExactlyEvenCountsOnlyLines) {
  // x^3 on [0, 1]: Simpson is exact for cubics, the trapezoid rule is not.
  float f[21];
  for (int i = 0; i < 21; ++i) {
    const float x = 0.05f * static_cast<float>(i);
    f[i] = x * x * x;
  }
  EXPECT_NEAR(SIMP(f, 21, 0.05f), 0.25f, 1e-6f);
  // The first 20 samples span [0, 0.95]; trapezoid error h^2/12 * (f'(b) - f'(a)).
  const double exact = std::pow(0.95, 4) / 4.0;
  const double trapezoidError = 0.05 * 0.05 / 12.0 * 3.0 * 0.95 * 0.95;
  EXPECT_NEAR(SIMP(f, 20, 0.05f), exact + trapezoidError, 1e-5);
}

}  // namespace
