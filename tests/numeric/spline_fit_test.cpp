// The fit against the four-pass fit written out here as it always was
// (assemble, eliminate, back-substitute, form the cubics): the same bits in
// every coefficient, for regular, uneven, tiny, huge, repeated, falling and
// non-finite knots.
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

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

struct Coefficients {
  std::vector<float> B, C, D;
};

// Arrays start filled with a marker, so that an entry one fit writes and the
// other leaves alone shows.
constexpr float UNTOUCHED = -12345.0f;

Coefficients fourPassFit(const std::vector<float>& Xv, const std::vector<float>& Yv) {
  const int32_t N = static_cast<int32_t>(Xv.size());
  Coefficients k{std::vector<float>(Xv.size(), UNTOUCHED), std::vector<float>(Xv.size(), UNTOUCHED),
                 std::vector<float>(Xv.size(), UNTOUCHED)};
  const auto X = [&](int32_t i) { return Xv[static_cast<size_t>(i - 1)]; };
  const auto Y = [&](int32_t i) { return Yv[static_cast<size_t>(i - 1)]; };
  const auto B = [&](int32_t i) -> float& { return k.B[static_cast<size_t>(i - 1)]; };
  const auto C = [&](int32_t i) -> float& { return k.C[static_cast<size_t>(i - 1)]; };
  const auto D = [&](int32_t i) -> float& { return k.D[static_cast<size_t>(i - 1)]; };
  if (N < 1) return k;
  B(1) = 0.0f;
  D(1) = 0.0f;
  if (N == 1) {
    C(1) = 0.0f;
    return k;
  }
  for (int32_t i = 1; i <= N - 1; ++i) {
    const int32_t j = i + 1;
    C(i) = 1.0f / (X(j) - X(i));
    B(j) = 3.0f * (Y(j) - Y(i)) * C(i) * C(i);
    D(j) = 2.0f * C(i);
    B(i) = B(i) + B(j);
    D(i) = D(i) + D(j);
  }
  for (int32_t i = 2; i <= N; ++i) {
    const float q = C(i - 1) / D(i - 1);
    D(i) = D(i) - q * C(i - 1);
    B(i) = B(i) - q * B(i - 1);
  }
  B(N) = B(N) / D(N);
  for (int32_t m = N - 1; m >= 1; --m) {
    B(m) = (B(m) - C(m) * B(m + 1)) / D(m);
  }
  for (int32_t i = 1; i <= N - 1; ++i) {
    const int32_t j = i + 1;
    const float s = (Y(j) - Y(i)) * C(i);
    D(i) = (B(j) + B(i) - 2.0f * s) * C(i) * C(i);
    C(i) = (3.0f * s - B(j) - 2.0f * B(i)) * C(i);
  }
  return k;
}

Coefficients fit(const std::vector<float>& X, const std::vector<float>& Y) {
  Coefficients k{std::vector<float>(X.size(), UNTOUCHED), std::vector<float>(X.size(), UNTOUCHED),
                 std::vector<float>(X.size(), UNTOUCHED)};
  numeric::SPLIN(X.data(), Y.data(), static_cast<int32_t>(X.size()), k.B.data(), k.C.data(),
                 k.D.data());
  return k;
}

// The bits of a float, every NaN as one: which NaN an operation on a NaN
// gives depends on the order the compiler puts its operands in, and no output
// shows more of a NaN than that it is one.
uint32_t bits(float v) { return std::isnan(v) ? 0x7fc00000u : std::bit_cast<uint32_t>(v); }

void expectSameBits(const std::vector<float>& want, const std::vector<float>& got, const char* name,
                    size_t set) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(bits(want[i]), bits(got[i]))
        << name << "(" << i + 1 << ") of knot set " << set << " with " << want.size()
        << " knots: " << want[i] << " against " << got[i];
  }
}

void expectSameFit(const std::vector<float>& X, const std::vector<float>& Y, size_t set) {
  const Coefficients want = fourPassFit(X, Y);
  const Coefficients got = fit(X, Y);
  expectSameBits(want.B, got.B, "B", set);
  expectSameBits(want.C, got.C, "C", set);
  expectSameBits(want.D, got.D, "D", set);
}

TEST(SPLIN, SameBitsAsTheFourPassFit) {
  std::mt19937 random(31337);
  std::vector<std::pair<std::vector<float>, std::vector<float>>> sets{
      {{}, {}},
      {{1.0f}, {2.0f}},
      {{0.0f, 1.0f}, {0.0f, -0.0f}},
      {{0.0f, 1.0f}, {-0.0f, -0.0f}},
      {{0.0f, 1.0f, 2.0f}, {0.0f, 1.0f, 0.0f}},
      {{0.0f, 1.0f, 1.0f, 2.0f}, {0.0f, 1.0f, 2.0f, 3.0f}},  // a repeated knot
      {{3.0f, 2.0f, 1.0f, 0.0f}, {1.0f, 4.0f, 9.0f, 16.0f}},  // falling knots
      {{0.0f, NaN, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f, 4.0f}},
      {{0.0f, 1.0f, 2.0f, 3.0f}, {1.0f, Inf, 3.0f, 4.0f}},
      {{0.0f, 1e-30f, 2e-30f, 3e-30f}, {1.0f, 2.0f, 1.0f, 2.0f}},
      {{0.0f, 1e30f, 2e30f, 3e30f}, {1e30f, -1e30f, 1e30f, 0.0f}},
  };
  std::uniform_real_distribution<float> value(-100.0f, 100.0f);
  std::exponential_distribution<float> gap(0.5f);
  for (int32_t N : {2, 3, 4, 5, 7, 10, 33, 100, 2301, 3501, 7001}) {
    for (int repeat = 0; repeat < 3; ++repeat) {
      std::vector<float> X, Y;
      float x = value(random);
      for (int32_t i = 0; i < N; ++i) {
        X.push_back(x);
        Y.push_back(repeat == 0 ? std::sqrt(200.0f - x * x / 1e4f) : value(random));
        x += gap(random);
      }
      sets.emplace_back(X, Y);
      std::shuffle(X.begin(), X.end(), random);  // no order at all
      sets.emplace_back(X, Y);
    }
  }
  for (size_t set = 0; set < sets.size(); ++set) {
    expectSameFit(sets[set].first, sets[set].second, set);
  }
}

}  // namespace
