/*
 * SIMP, given eleven samples of f(x) = x at spacing 0.1, must give 0.5.
 */
#include <gtest/gtest.h>

#include "dialogue/spline.h"

TEST(SIMP, ElevenSamplesOfALineGiveHalf) {
  float f[11];
  for (int i = 0; i < 11; ++i) f[i] = static_cast<float>(i) * 0.1f;
  EXPECT_NEAR(dialogue::SIMP(f, 11, 0.1f), 0.5f, 1e-6f);
}
