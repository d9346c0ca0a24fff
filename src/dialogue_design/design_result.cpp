#include "dialogue_design/design_result.h"

#include <cmath>

namespace dialogue_design {
namespace {

// Residual factor per correction beyond which 161 corrections cannot bring a
// residual of the size a neighbouring sample leaves down to the tolerance.
constexpr float SLOW_FACTOR = 0.9f;
// How closely a rate must equal n - 1 to be the axial rate of the dielectric alone.
constexpr float AXIAL_RATE_MATCH = 1.0e-3f;

// dE/dt at the start of the trace of one sample, from the refracted direction
// U at the given face: n - U(1) when the inner face is given (the outer point
// moves along U); n + (z1 U(1) + r1 U(2)) / L1 when the outer face is given
// (the inner point moves back along U, changing its distance from the feed).
float pathRate(const DesignParameters& lens, const DerivedQuantities& derived,
               const FacePoint& given, float startingPath) {
  const float n = derived.n;
  optics::Vec3 S;
  if (lens.side == 1) {
    const float L1 = std::sqrt(given.z * given.z + given.r * given.r);
    S(1) = given.z / L1;
    S(2) = given.r / L1;
  } else {
    S(1) = -1.0f;
  }
  optics::Vec3 U;
  int32_t refracted = 0;
  optics::RRDIR(S, given.normal, 1.0f, n, U, refracted);
  if (lens.side == 1) return n - U(1);
  const float z1 = U(1) * startingPath + given.z;
  const float r1 = U(2) * startingPath + given.r;
  const float L1 = std::sqrt(r1 * r1 + z1 * z1);
  return n + (z1 * U(1) + r1 * U(2)) / L1;
}

}  // namespace

FailureCause failureCause(const DesignParameters& lens, const DerivedQuantities& derived, float h,
                          int32_t sample, float startingPath) {
  const float r = static_cast<float>(sample - 1) * h;
  if (lens.surfaceType != 1 && derived.Rs * derived.Rs - r * r < 0.0f) {
    return FailureCause::BeyondSphere;
  }
  // An index of 1 or less (or none, for a negative dielectric constant) never
  // corrects the axial sample, and one of 3 or more overshoots it.
  const bool dielectricInRange = derived.n > 1.0f && derived.n < 3.0f;
  if (!dielectricInRange) return FailureCause::DielectricDiverges;
  const float rate = pathRate(lens, derived, givenFacePoint(lens, derived.Rs, r), startingPath);
  if (std::isnan(rate)) return FailureCause::Unknown;
  // On the axis the rate is n - 1 unless the other face would lie behind the feed.
  const bool onAxis = sample == 1 && std::fabs(rate - (derived.n - 1.0f)) < AXIAL_RATE_MATCH;
  if (!(rate > 0.0f && rate < 2.0f)) {
    return onAxis ? FailureCause::DielectricDiverges : FailureCause::IterationDiverges;
  }
  if (std::fabs(1.0f - rate) >= SLOW_FACTOR) {
    return onAxis ? FailureCause::DielectricTooSlow : FailureCause::IterationTooSlow;
  }
  return FailureCause::Unknown;
}

std::optional<HiddenFace> firstHiddenSample(const DesignResult& result) {
  const HalfTables& half = result.half;
  for (int32_t i = 1; i <= result.traced; ++i) {
    bool hidden = false;
    if (result.lens.side == 1) {
      const FacePoint given = givenFacePoint(result.lens, result.derived.Rs, half.r1(i));
      const float L1 = std::sqrt(given.z * given.z + given.r * given.r);
      optics::Vec3 S;
      S(1) = given.z / L1;
      S(2) = given.r / L1;
      hidden = optics::DOT(given.normal, S) <= 0.0f;
    } else if (i > 1) {
      hidden = !(std::atan2(half.r1(i), half.z1(i)) > std::atan2(half.r1(i - 1), half.z1(i - 1)));
    }
    if (hidden) return HiddenFace{i, half.r1(i)};
  }
  return std::nullopt;
}

void traceDesign(DesignResult& result) {
  result.failure.reset();
  result.hidden.reset();
  const SynthesisResult traced = synthesize(result.lens, result.derived, result.h, result.N,
                                            result.profile, result.half, result.pathLength);
  result.traced = traced.samples;
  if (!traced.converged) {
    const int32_t sample = traced.samples + 1;
    const float startingPath = sample == 1 ? result.derived.Tc : result.pathLength(sample - 1);
    result.failure = DesignFailure{sample, static_cast<float>(sample - 1) * result.h,
                                   failureCause(result.lens, result.derived, result.h, sample,
                                                startingPath)};
  }
  result.hidden = firstHiddenSample(result);
}

}  // namespace dialogue_design
