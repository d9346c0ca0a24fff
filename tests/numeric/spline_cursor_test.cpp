// The interval search and the value-and-slope evaluation against the
// bisection and evaluation written out here as they always were: the same
// interval for every point and the same bits for value and slope.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "numeric/spline.h"

namespace {

using numeric::SplineCursor;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// The bisection, with its break on a knot equal to the point.
int32_t bisection(const std::vector<float>& X, float U) {
  const int32_t N = static_cast<int32_t>(X.size());
  int32_t lo = 1;
  int32_t hi = N;
  while (hi > lo + 1) {
    const int32_t mid = (lo + hi) / 2;
    if (U > X[mid - 1]) {
      lo = mid;
    } else if (U == X[mid - 1]) {
      lo = mid;
      break;
    } else {
      hi = mid;
    }
  }
  return lo;
}

struct ValueAndSlope {
  float S, DS;
};

// The nested evaluation of the cubic on the bisected interval.
ValueAndSlope reference(const std::vector<float>& X, const std::vector<float>& Y,
                        const std::vector<float>& B, const std::vector<float>& C,
                        const std::vector<float>& D, float U) {
  if (X.empty()) return {0.0f, 0.0f};
  const size_t i = static_cast<size_t>(bisection(X, U) - 1);
  const float t = U - X[i];
  float DS = t * D[i];
  float S = C[i] + DS;
  DS = S + DS;
  S = t * S + B[i];
  DS = t * DS + S;
  S = t * S + Y[i];
  return {S, DS};
}

// The bits of a float, every NaN as one: which NaN an operation on a NaN
// gives depends on the order the compiler puts its operands in, and no output
// shows more of a NaN than that it is one.
uint32_t bits(float v) { return std::isnan(v) ? 0x7fc00000u : std::bit_cast<uint32_t>(v); }

// Knots and a fitted spline; the coefficients of knots that do not increase
// are whatever the fit gives, which is all the comparison needs.
struct Spline {
  std::vector<float> X, Y, B, C, D;
  explicit Spline(std::vector<float> x) : X(std::move(x)), Y(X.size()), B(X.size()), C(X.size()),
                                          D(X.size()) {
    for (size_t i = 0; i < X.size(); ++i) Y[i] = std::sin(0.7f * static_cast<float>(i)) * 3.0f;
    numeric::SPLIN(X.data(), Y.data(), N(), B.data(), C.data(), D.data());
  }
  int32_t N() const { return static_cast<int32_t>(X.size()); }
  SplineCursor cursor() const {
    return SplineCursor(X.data(), Y.data(), B.data(), C.data(), D.data(), N());
  }
};

// Every point through one cursor, in the given order: the interval, the value
// and the slope each as the bisection and the reference evaluation give them,
// and SPEVS and SPFIND likewise.
void expectSameAsBisection(const Spline& s, const std::vector<float>& points) {
  SplineCursor cursor = s.cursor();
  SplineCursor evaluator = s.cursor();
  for (size_t k = 0; k < points.size(); ++k) {
    const float U = points[k];
    const int32_t expected = bisection(s.X, U);
    ASSERT_EQ(numeric::SPFIND(s.X.data(), s.N(), U), expected) << "point " << k << " U=" << U;
    ASSERT_EQ(cursor.interval(U), expected) << "point " << k << " U=" << U << " N=" << s.N();
    const ValueAndSlope want = reference(s.X, s.Y, s.B, s.C, s.D, U);
    float S = 1.0f, DS = 1.0f;
    evaluator.at(U, S, DS);
    ASSERT_EQ(bits(S), bits(want.S)) << "point " << k << " U=" << U;
    ASSERT_EQ(bits(DS), bits(want.DS)) << "point " << k << " U=" << U;
    numeric::SPEVS(s.X.data(), s.Y.data(), s.B.data(), s.C.data(), s.D.data(), s.N(), U, S, DS);
    ASSERT_EQ(bits(S), bits(want.S)) << "point " << k << " U=" << U;
    ASSERT_EQ(bits(DS), bits(want.DS)) << "point " << k << " U=" << U;
    float S4 = 0.0f, DS4 = 0.0f, curvature = 0.0f;
    numeric::SPEVL(s.X.data(), s.Y.data(), s.B.data(), s.C.data(), s.D.data(), s.N(), U, S4, DS4,
                   curvature);
    ASSERT_EQ(bits(S4), bits(want.S)) << "point " << k << " U=" << U;
    ASSERT_EQ(bits(DS4), bits(want.DS)) << "point " << k << " U=" << U;
  }
}

// Points that matter to a search: every knot and its neighbouring floats,
// midpoints, far outside on both sides, both zeros, infinities and NaN.
std::vector<float> edgePoints(const std::vector<float>& X) {
  std::vector<float> points{-Inf, -1e30f, -0.0f, 0.0f, 1e30f, Inf, NaN};
  for (size_t i = 0; i < X.size(); ++i) {
    points.push_back(X[i]);
    points.push_back(std::nextafter(X[i], -Inf));
    points.push_back(std::nextafter(X[i], Inf));
    if (i + 1 < X.size()) points.push_back(X[i] + (X[i + 1] - X[i]) / 2.0f);
  }
  return points;
}

// The orders a caller may visit points in: rising, falling, and shuffled.
void expectSameInEveryOrder(const Spline& s, std::vector<float> points, std::mt19937& random) {
  std::sort(points.begin(), points.end(), [](float a, float b) { return a < b; });
  expectSameAsBisection(s, points);
  std::reverse(points.begin(), points.end());
  expectSameAsBisection(s, points);
  std::shuffle(points.begin(), points.end(), random);
  expectSameAsBisection(s, points);
}

std::vector<float> increasingKnots(std::mt19937& random, int32_t N) {
  std::uniform_real_distribution<float> start(-50.0f, 50.0f);
  std::exponential_distribution<float> gap(1.0f);
  std::vector<float> X;
  float x = start(random);
  for (int32_t i = 0; i < N; ++i) {
    X.push_back(x);
    float next = x + gap(random);
    if (!(next > x)) next = std::nextafter(x, Inf);  // a gap smaller than the spacing of floats
    x = next;
  }
  return X;
}

TEST(SplineCursor, StrictlyIncreasingKnotsGiveTheBisectedIntervalInAnyOrder) {
  std::mt19937 random(20240611);
  for (int32_t N = 0; N <= 40; ++N) {
    for (int repeat = 0; repeat < 4; ++repeat) {
      const Spline s(increasingKnots(random, N));
      std::vector<float> points = edgePoints(s.X);
      std::uniform_real_distribution<float> anywhere(s.X.empty() ? -1.0f : s.X.front() - 5.0f,
                                                     s.X.empty() ? 1.0f : s.X.back() + 5.0f);
      for (int k = 0; k < 200; ++k) points.push_back(anywhere(random));
      expectSameInEveryOrder(s, points, random);
    }
  }
}

// Many points per interval and a few intervals per point, as the curves and
// the meshing walk them, on a large knot set; and long jumps that bisect.
TEST(SplineCursor, DenseAndSparseWalksOverManyKnots) {
  std::mt19937 random(7);
  const Spline s(increasingKnots(random, 3501));
  const float a = s.X.front();
  const float b = s.X.back();
  for (int32_t count : {2, 100, 3501, 7001, 20000}) {
    std::vector<float> points;
    const float step = (b - a) / static_cast<float>(count - 1);
    for (int32_t k = 0; k < count; ++k) points.push_back(static_cast<float>(k) * step + a);
    expectSameAsBisection(s, points);
  }
  std::vector<float> jumps;
  std::uniform_real_distribution<float> anywhere(a - 1.0f, b + 1.0f);
  for (int k = 0; k < 2000; ++k) jumps.push_back(anywhere(random));
  expectSameAsBisection(s, jumps);
}

// Knots that do not increase strictly: equal neighbours, falling runs, shuffled
// and NaN knots. The cursor must give what the bisection gives there too.
TEST(SplineCursor, KnotsThatDoNotIncreaseGiveTheBisectedInterval) {
  std::mt19937 random(99);
  std::vector<std::vector<float>> knotSets{
      {1.0f, 1.0f},
      {1.0f, 1.0f, 1.0f},
      {0.0f, 1.0f, 1.0f, 2.0f, 3.0f},
      {0.0f, 1.0f, 2.0f, 2.0f, 2.0f, 3.0f, 4.0f},
      {5.0f, 4.0f, 3.0f, 2.0f, 1.0f},
      {0.0f, 1.0f, 2.0f, 1.5f, 3.0f, 4.0f},
      {0.0f, NaN, 2.0f, 3.0f},
      {NaN, 1.0f, 2.0f, 3.0f},
      {0.0f, 1.0f, 2.0f, NaN},
      {-0.0f, 0.0f, 1.0f, 2.0f},
  };
  for (int repeat = 0; repeat < 30; ++repeat) {
    std::vector<float> X = increasingKnots(random, 5 + repeat);
    X[static_cast<size_t>(repeat % 5) + 1] = X[static_cast<size_t>(repeat % 5)];  // a repeated knot
    knotSets.push_back(X);
    std::shuffle(X.begin(), X.end(), random);
    knotSets.push_back(X);
  }
  for (const auto& X : knotSets) {
    const Spline s(X);
    std::vector<float> points = edgePoints(X);
    std::uniform_real_distribution<float> anywhere(-10.0f, 60.0f);
    for (int k = 0; k < 100; ++k) points.push_back(anywhere(random));
    expectSameInEveryOrder(s, points, random);
  }
}

// The interval at and around the knots, written out for four knots.
TEST(SplineCursor, IntervalsAtTheKnotsAndBeyondTheEnds) {
  const Spline s({0.0f, 1.0f, 2.0f, 3.0f});
  struct Case {
    float U;
    int32_t interval;
  };
  const Case cases[] = {{-5.0f, 1}, {0.0f, 1}, {0.5f, 1}, {1.0f, 2}, {1.5f, 2}, {2.0f, 3},
                        {2.5f, 3},  {3.0f, 3}, {7.0f, 3}, {NaN, 1},  {-Inf, 1}, {Inf, 3}};
  for (const auto order : {1, -1}) {
    SplineCursor cursor = s.cursor();
    for (size_t k = 0; k < std::size(cases); ++k) {
      const Case& c = order > 0 ? cases[k] : cases[std::size(cases) - 1 - k];
      EXPECT_EQ(cursor.interval(c.U), c.interval) << "U = " << c.U;
    }
  }
}

TEST(SplineCursor, NoKnotsGiveZeroAndOneKnotItsConstant) {
  const Spline none(std::vector<float>{});
  SplineCursor empty = none.cursor();
  float S = 1.0f, DS = 1.0f;
  empty.at(2.0f, S, DS);
  EXPECT_EQ(S, 0.0f);
  EXPECT_EQ(DS, 0.0f);
  const Spline one({2.0f});
  SplineCursor single = one.cursor();
  EXPECT_EQ(single.valueAt(-3.0f), one.Y[0]);
  EXPECT_EQ(single.valueAt(9.0f), one.Y[0]);
}

}  // namespace
