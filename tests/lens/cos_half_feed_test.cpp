/*
 * Checks lens::feedExponent, the exponent of a cos(θ/2)^n feed pattern, against the level it must
 * reach at half the beamwidth, its indifference to the level's sign and its zero cases.
 */
#include "lens/cos_half_feed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(FeedExponent, LevelAtTheHalfBeamwidth) {
  EXPECT_NEAR(lens::feedExponent(30, -10), 267.99, 0.01);
  EXPECT_NEAR(lens::feedExponent(60, -10), 66.42, 0.01);
  EXPECT_EQ(lens::feedExponent(60, 10), lens::feedExponent(60, -10));
  EXPECT_EQ(lens::feedExponent(0, -10), 0.0);
  EXPECT_EQ(lens::feedExponent(60, 0), 0.0);
  // The pattern is |level| dB down at half the beamwidth.
  const double n = lens::feedExponent(50, -12);
  EXPECT_NEAR(10.0 * std::log10(std::pow(std::cos(25.0 * std::numbers::pi / 180.0 / 2.0), n)), -12.0, 1e-9);
}

}  // namespace
