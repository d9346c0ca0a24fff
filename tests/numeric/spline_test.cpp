#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numeric/spline.h"

namespace {

using numeric::SPEVL;
using numeric::SPLIN;

// A spline with its knots and coefficients, kept together for the tests.
struct Spline {
  std::vector<float> X, Y, B, C, D;

  Spline(std::vector<float> x, std::vector<float> y)
      : X(std::move(x)), Y(std::move(y)), B(X.size()), C(X.size()), D(X.size()) {
    SPLIN(X.data(), Y.data(), N(), B.data(), C.data(), D.data());
  }
  int32_t N() const { return static_cast<int32_t>(X.size()); }

  struct Point {
    float S, DS, CURV;
  };
  Point at(float U) const {
    Point p{};
    SPEVL(X.data(), Y.data(), B.data(), C.data(), D.data(), N(), U, p.S, p.DS, p.CURV);
    return p;
  }
};

// y = 2x + 1 on unequally spaced knots.
Spline straightLine() {
  std::vector<float> x{0.0f, 1.0f, 2.5f, 3.0f, 4.5f, 7.0f};
  std::vector<float> y;
  for (float v : x) y.push_back(2.0f * v + 1.0f);
  return Spline(x, y);
}

TEST(SPLIN, StraightLineHasTheLinesSlopeAndNoBending) {
  const Spline s = straightLine();
  for (int32_t i = 0; i < s.N(); ++i) EXPECT_NEAR(s.B[i], 2.0f, 1e-5f) << "knot " << i + 1;
  for (int32_t i = 0; i < s.N() - 1; ++i) {
    EXPECT_NEAR(s.C[i], 0.0f, 1e-5f) << "interval " << i + 1;
    EXPECT_NEAR(s.D[i], 0.0f, 1e-5f) << "interval " << i + 1;
  }
}

TEST(SPEVL, StraightLineEverywhereIncludingBeyondTheEnds) {
  const Spline s = straightLine();
  for (float U : {-1.0f, 0.0f, 0.4f, 2.5f, 3.7f, 7.0f, 9.0f}) {
    const auto p = s.at(U);
    EXPECT_NEAR(p.S, 2.0f * U + 1.0f, 1e-4f) << "U = " << U;
    EXPECT_NEAR(p.DS, 2.0f, 1e-5f) << "U = " << U;
    EXPECT_NEAR(p.CURV, 0.0f, 1e-5f) << "U = " << U;
  }
}

// Knots 0, 1, 2 through 0, 1, 0. Solved by hand: slopes 1.5, 0, -1.5, so the
// spline is 1.5x - 0.5x^3 on [0, 1] and 1 - 1.5t^2 + 0.5t^3 (t = x - 1) on [1, 2].
TEST(SPLIN, ThreeKnotHatMatchesTheHandSolution) {
  const Spline s({0.0f, 1.0f, 2.0f}, {0.0f, 1.0f, 0.0f});
  EXPECT_FLOAT_EQ(s.B[0], 1.5f);
  EXPECT_NEAR(s.B[1], 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(s.B[2], -1.5f);
  EXPECT_NEAR(s.C[0], 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(s.D[0], -0.5f);
  EXPECT_FLOAT_EQ(s.C[1], -1.5f);
  EXPECT_FLOAT_EQ(s.D[1], 0.5f);

  const auto mid = s.at(1.5f);
  EXPECT_FLOAT_EQ(mid.S, 0.6875f);
  EXPECT_FLOAT_EQ(mid.DS, -1.125f);
  const auto left = s.at(0.5f);
  const double slope = 1.5 - 1.5 * 0.25;
  EXPECT_NEAR(left.CURV, -1.5 / std::pow(1.0 + slope * slope, 1.5), 1e-6);
}

// A curved data set: the exp function on uneven knots.
Spline curved() {
  std::vector<float> x{0.0f, 0.3f, 0.7f, 1.2f, 1.5f, 2.1f, 2.6f};
  std::vector<float> y;
  for (float v : x) y.push_back(std::exp(v));
  return Spline(x, y);
}

TEST(SPEVL, AtAKnotUsesTheIntervalStartingThere) {
  const Spline s = curved();
  // t = 0 on the interval that starts at the knot: value and slope are exact.
  for (int32_t i = 0; i < s.N() - 1; ++i) {
    const auto p = s.at(s.X[i]);
    EXPECT_EQ(p.S, s.Y[i]) << "knot " << i + 1;
    EXPECT_EQ(p.DS, s.B[i]) << "knot " << i + 1;
  }
  // The last knot is the end of the last cubic.
  const auto last = s.at(s.X.back());
  EXPECT_NEAR(last.S, s.Y.back(), 1e-5f);
  EXPECT_NEAR(last.DS, s.B.back(), 1e-4f);
}

TEST(SPEVL, NaturalEndsHaveNoCurvature) {
  const Spline s = curved();
  EXPECT_NEAR(s.at(s.X.front()).CURV, 0.0f, 1e-6f);
  // Second derivative of the last cubic at its end: 2C + 6hD.
  const size_t k = s.X.size() - 2;
  const float h = s.X.back() - s.X[k];
  EXPECT_NEAR(2.0f * s.C[k] + 6.0f * h * s.D[k], 0.0f, 1e-4f);
  // Inside, the curve bends like exp.
  EXPECT_GT(s.at(1.0f).CURV, 0.0f);
}

TEST(SPEVL, ExtrapolatesTheEndCubicsWithoutClamping) {
  const Spline s = curved();
  const auto cubic = [&](size_t i, float U) {
    const float t = U - s.X[i];
    return s.Y[i] + s.B[i] * t + s.C[i] * t * t + s.D[i] * t * t * t;
  };
  const float below = s.X.front() - 1.0f;
  EXPECT_NEAR(s.at(below).S, cubic(0, below), 1e-5f);
  const float beyond = s.X.back() + 1.0f;
  EXPECT_NEAR(s.at(beyond).S, cubic(s.X.size() - 2, beyond), 1e-4f);
  EXPECT_NE(s.at(below).S, s.Y.front());
}

TEST(SPEVL, FollowsASmoothFunctionBetweenKnots) {
  std::vector<float> x, y;
  for (int i = 0; i <= 40; ++i) {
    x.push_back(0.05f * static_cast<float>(i));
    y.push_back(std::sin(x.back()));
  }
  const Spline s(x, y);
  for (float U : {0.33f, 0.81f, 1.27f, 1.66f}) {
    const auto p = s.at(U);
    EXPECT_NEAR(p.S, std::sin(U), 1e-5f) << "U = " << U;
    EXPECT_NEAR(p.DS, std::cos(U), 1e-4f) << "U = " << U;
  }
}

TEST(SPLIN, OneKnotIsAConstantAndNoKnotsAreHarmless) {
  const Spline one({2.0f}, {5.0f});
  const auto p = one.at(3.0f);
  EXPECT_EQ(p.S, 5.0f);
  EXPECT_EQ(p.DS, 0.0f);
  EXPECT_EQ(p.CURV, 0.0f);

  float S = 1.0f, DS = 1.0f, CURV = 1.0f;
  SPLIN(nullptr, nullptr, 0, nullptr, nullptr, nullptr);
  SPEVL(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 1.0f, S, DS, CURV);
  EXPECT_EQ(S, 0.0f);
  EXPECT_EQ(DS, 0.0f);
  EXPECT_EQ(CURV, 0.0f);
}

}  // namespace
