#include "dialogue_design/synthesis.h"

#include <cmath>
#include <limits>

namespace dialogue_design {
namespace {

// a/b with the IEEE result for a zero divisor (infinite, or not a number for
// 0/0), without performing the division.
float quotient(float a, float b) {
  if (b != 0.0f) return a / b;
  if (a == 0.0f || std::isnan(a)) return std::numeric_limits<float>::quiet_NaN();
  const bool negative = std::signbit(a) != std::signbit(b);
  return negative ? -std::numeric_limits<float>::infinity()
                  : std::numeric_limits<float>::infinity();
}

void storeSample(int32_t i, int32_t N, float z1, float r1, float z2, float r2,
                 LensProfile& profile, HalfTables& half) {
  // The mirror first, so that on the axis (i = 1) entry N keeps the unnegated radius.
  const int32_t mirror = N - i + 1;
  profile.R1(mirror) = -r1;
  profile.Z1(mirror) = z1;
  profile.R2(mirror) = -r2;
  profile.Z2(mirror) = z2;
  const int32_t entry = N + i - 1;
  profile.R1(entry) = r1;
  profile.Z1(entry) = z1;
  profile.R2(entry) = r2;
  profile.Z2(entry) = z2;
  half.z1(i) = z1;
  half.r1(i) = r1;
  half.z2(i) = z2;
  half.r2(i) = r2;
}

}  // namespace

DerivedQuantities deriveQuantities(const DesignParameters& lens) {
  DerivedQuantities q;
  q.n = std::sqrt(lens.epsilon);
  if (lens.surfaceType != 1) {
    q.Rs = std::sqrt(lens.R * lens.R + (lens.D - lens.C) * (lens.D - lens.C));
  }
  q.F = std::sqrt(lens.R * lens.R + lens.D * lens.D);
  q.Tc = lens.T + quotient(q.F - lens.D, q.n - 1.0f);
  q.P = q.F + q.n * lens.T;
  return q;
}

int32_t sampleCount(float R, float h) {
  const float count = quotient(R, h) + 1.4f;
  if (std::isnan(count) || count < 1.0f) return 0;
  if (count >= static_cast<float>(MAX_SAMPLES + 1)) return MAX_SAMPLES + 1;
  return static_cast<int32_t>(count);  // truncation towards zero
}

FacePoint givenFacePoint(const DesignParameters& lens, float Rs, float r) {
  const float sign = lens.side == 1 ? 1.0f : -1.0f;
  FacePoint point;
  point.r = r;
  if (lens.surfaceType == 1) {
    point.z = lens.D;
    point.normal(1) = sign;
    return point;
  }
  // Beyond the sphere w is not a number; the trace then cannot converge.
  const float w = std::sqrt(Rs * Rs - r * r);
  const float rho = std::sqrt(r * r + w * w);
  const float radial = quotient(r, rho) * sign;
  point.normal(1) = quotient(w, rho) * sign;
  if (lens.surfaceType == 2) {
    point.z = lens.C + w;
    point.normal(2) = radial;
  } else {
    point.z = lens.C - w;
    point.normal(2) = -radial;
  }
  return point;
}

SynthesisResult synthesize(const DesignParameters& lens, const DerivedQuantities& derived, float h,
                           int32_t N, LensProfile& profile, HalfTables& half, Samples& pathLength) {
  SynthesisResult result;
  if (N > MAX_SAMPLES) return result;  // beyond the tables: nothing is traced
  profile.N = N;
  half.side = lens.side;
  half.surfaceType = lens.surfaceType;
  float t = derived.Tc;  // each sample starts from its neighbour's path length
  for (int32_t i = 1; i <= N; ++i) {
    const FacePoint given = givenFacePoint(lens, derived.Rs, static_cast<float>(i - 1) * h);
    float z1 = given.z, r1 = given.r, z2 = given.z, r2 = given.r;
    int32_t flag = 1;
    if (lens.side == 1) {
      optics::LS2XY(z1, r1, derived.P, lens.D, derived.n, given.normal, t, z2, r2, flag);
    } else {
      optics::LS1XY(z1, r1, derived.P, lens.D, derived.n, given.normal, t, z2, r2, flag);
    }
    if (flag == -1) return result;
    storeSample(i, N, z1, r1, z2, r2, profile, half);
    pathLength(i) = t;
    result.samples = i;
  }
  result.converged = true;
  return result;
}

}  // namespace dialogue_design
