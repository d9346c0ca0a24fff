/*
 * Checks the ray kernel's helpers on 1-based Vec3 components and its tracing steps. RRDIR refracts
 * a direction at a normal and reports success in OK. LS2XY and LS1XY solve a path condition by
 * repeated corrections and report a flag and a correction count. Axial rays through a flat face
 * have closed-form answers, and the other cases pin down the tolerance, the stop after 161
 * corrections and the inputs that are refused.
 */
#include "optics/ray_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using optics::Vec3;

// Components are set through the 1-based accessor; y defaults to zero, so an in-plane (z, r)
// vector needs only two arguments.
Vec3 vec(float z, float r, float y = 0.0f) {
  Vec3 v;
  v(1) = z;
  v(2) = r;
  v(3) = y;
  return v;
}

TEST(DOT, AccumulatesFromTheFirstComponent) {
  // From k = 1: 1, then 1e8 + 1 rounds to 1e8, then 0. From k = 3 it would be 1.
  EXPECT_EQ(optics::DOT(vec(1.0f, 1.0e8f, -1.0e8f), vec(1.0f, 1.0f, 1.0f)), 0.0f);
  // 1*4 + 2*5 + 3*6 = 32.
  EXPECT_EQ(optics::DOT(vec(1.0f, 2.0f, 3.0f), vec(4.0f, 5.0f, 6.0f)), 32.0f);
}

// VLINC stores a*X + b*Y in Z: 2*(1, 2, 3) - (0.5, 0.25, 6) = (1.5, 3.75, 0), where the last
// component cancels exactly.
TEST(VLINC, CombinesEveryComponent) {
  Vec3 Z;
  optics::VLINC(2.0f, vec(1.0f, 2.0f, 3.0f), -1.0f, vec(0.5f, 0.25f, 6.0f), Z);
  EXPECT_EQ(Z(1), 1.5f);
  EXPECT_EQ(Z(2), 3.75f);
  EXPECT_EQ(Z(3), 0.0f);
}

// With the normal equal to the direction, rising, falling and equal index pairs all give the
// direction back; T and OK start as markers, so an output that is never written would show.
TEST(RRDIR, NormalIncidenceKeepsTheDirection) {
  const float indices[][2] = {{1.0f, 1.6f}, {1.5f, 1.0f}, {1.0f, 3.0f}, {2.0f, 2.0f}};
  const Vec3 S = vec(0.6f, 0.8f);
  for (const auto& n : indices) {
    Vec3 T = vec(9.0f, 9.0f, 9.0f);
    int32_t OK = -5;
    optics::RRDIR(S, S, n[0], n[1], T, OK);
    EXPECT_EQ(OK, 1) << n[0] << " into " << n[1];
    EXPECT_NEAR(T(1), 0.6f, 1e-6f);
    EXPECT_NEAR(T(2), 0.8f, 1e-6f);
    EXPECT_EQ(T(3), 0.0f);
  }
}

TEST(RRDIR, ObliqueRayFollowsSnellsLaw) {
  const float incidence = 0.5f;  // radians
  const Vec3 S = vec(std::cos(incidence), std::sin(incidence));
  Vec3 T;
  int32_t OK = 0;
  optics::RRDIR(S, vec(1.0f, 0.0f), 1.0f, 1.5f, T, OK);
  EXPECT_EQ(OK, 1);
  // The normal lies along z, so T(2) is the sine of the refracted angle, sin(0.5) / 1.5, and T
  // stays a unit vector.
  EXPECT_NEAR(T(2), std::sin(incidence) / 1.5f, 1e-6f);
  EXPECT_NEAR(T(1) * T(1) + T(2) * T(2), 1.0f, 1e-6f);
}

TEST(RRDIR, NoRefractedRayReturnsTheNormal) {
  // From index 2 into air the critical angle is 30 degrees: the incidence of
  // 60 degrees lies beyond it, and the cosine 0.866025388 makes
  // 1 - 4*(1 - d*d) exactly zero in single precision.
  const float criticalCosine = 0.866025388f;
  ASSERT_EQ(1.0f - 4.0f * (1.0f - criticalCosine * criticalCosine), 0.0f);
  // With d = 0.5 the discriminant is 1 - 4 * 0.75 = -2, and with the critical cosine it is exactly
  // 0; both count as no refraction.
  for (float d : {0.5f, criticalCosine}) {
    const Vec3 S = vec(d, std::sqrt(1.0f - d * d));
    const Vec3 N = vec(1.0f, 0.0f);
    Vec3 T = vec(7.0f, 7.0f, 7.0f);
    int32_t OK = 1;
    optics::RRDIR(S, N, 2.0f, 1.0f, T, OK);
    EXPECT_EQ(OK, 0) << d;
    EXPECT_EQ(T(1), 1.0f);
    EXPECT_EQ(T(2), 0.0f);
    EXPECT_EQ(T(3), 0.0f);
  }
}

// A zero or NaN direction is refused: OK becomes 0 and T keeps its earlier contents.
TEST(RRDIR, NoLengthLeavesTheDirectionUntouched) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Vec3 zero = vec(0.0f, 0.0f);
  const Vec3 undefined = vec(nan, nan);
  for (const Vec3* S : {&zero, &undefined}) {
    Vec3 T = vec(7.0f, 8.0f, 9.0f);
    int32_t OK = 1;
    optics::RRDIR(*S, *S, 1.0f, 2.0f, T, OK);
    EXPECT_EQ(OK, 0);
    EXPECT_EQ(T(1), 7.0f);
    EXPECT_EQ(T(2), 8.0f);
    EXPECT_EQ(T(3), 9.0f);
  }
}

// The axial trace through a flat feed-side face at z = D.
struct AxialTrace {
  // Holds the starting guess on entry and the solved path parameter after the trace.
  float t;
  // Set to -1 beforehand, so a point the solver fails to write would show.
  float z2 = -1.0f, r2 = -1.0f;
  // The flag is 1 when the solve converges and -1 when it fails; the correction count starts at -1
  // for the same reason.
  int32_t flag = 0, corrections = -1;
};

// Traces from the axial point (D, 0) with the direction along +z.
AxialTrace traceAxis(float P, float D, float n, float start) {
  AxialTrace trace{start};
  optics::LS2XY(D, 0.0f, P, D, n, vec(1.0f, 0.0f), trace.t, trace.z2, trace.r2, trace.flag,
                trace.corrections);
  return trace;
}

// Along the axis the condition P - D - (n - 1) t = 0 gives t = 5 / 0.6, about 8.333, and the point
// stays on the axis, t beyond the face.
TEST(LS2XY, AxialFlatFaceSolvesThePathCondition) {
  const float P = 15.0f, D = 10.0f, n = 1.6f;
  const AxialTrace trace = traceAxis(P, D, n, 7.0f);
  EXPECT_EQ(trace.flag, 1);
  EXPECT_NEAR(trace.t, (P - D) / (n - 1.0f), 2e-4f);
  EXPECT_EQ(trace.r2, 0.0f);
  EXPECT_EQ(trace.z2, trace.t + D);
}

TEST(LS2XY, ConvergesAfterTenCorrectionsWithIndexOnePointSix) {
  // Solution t = 10; starting 1 unit above it the residual is -0.6 and shrinks
  // by 0.4 per correction: 0.6 * 0.4^9 > 1e-4 >= 0.6 * 0.4^10.
  const AxialTrace trace = traceAxis(16.0f, 10.0f, 1.6f, 11.0f);
  EXPECT_EQ(trace.flag, 1);
  EXPECT_EQ(trace.corrections, 10);
  EXPECT_NEAR(trace.t, 10.0f, 2e-4f);
}

TEST(LS2XY, IndexThreeNeverConverges) {
  // From t = 2 the first residual is 6 - 2 * 2 = 2, and it never reaches the tolerance, so all 161
  // corrections run.
  const AxialTrace trace = traceAxis(16.0f, 10.0f, 3.0f, 2.0f);
  EXPECT_EQ(trace.flag, -1);
  EXPECT_EQ(trace.corrections, 161);
}

TEST(LS2XY, ResidualOfExactlyTheToleranceConverges) {
  // Feed-side point (1, 0) with D = 0 and t = 0: the path measure is exactly 0,
  // so the first residual is P itself.
  struct Case {
    float P;
    bool withoutCorrection;
  };
  // A residual of exactly 1e-4 of either sign is accepted with no correction, while the next float
  // outward needs one.
  const Case cases[] = {{1.0E-4f, true},
                        {-1.0E-4f, true},
                        {std::nextafter(1.0E-4f, 1.0f), false},
                        {std::nextafter(-1.0E-4f, -1.0f), false}};
  for (const Case& c : cases) {
    float t = 0.0f, z2 = 0.0f, r2 = 0.0f;
    int32_t flag = 0, corrections = -1;
    optics::LS2XY(1.0f, 0.0f, c.P, 0.0f, 1.5f, vec(1.0f, 0.0f), t, z2, r2, flag, corrections);
    EXPECT_EQ(flag, 1) << c.P;
    EXPECT_EQ(corrections == 0, c.withoutCorrection) << c.P;
  }
}

// A feed-side point at (0, 0) is refused before any correction: the flag is -1, the count is 0, t
// is kept and the point is zeroed.
TEST(LS2XY, PointAtTheFeedIsRejectedWithoutTracing) {
  float t = 3.0f, z2 = 5.0f, r2 = 5.0f;
  int32_t flag = 0, corrections = -1;
  optics::LS2XY(0.0f, 0.0f, 15.0f, 10.0f, 1.6f, vec(1.0f, 0.0f), t, z2, r2, flag, corrections);
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(corrections, 0);
  EXPECT_EQ(t, 3.0f);
  EXPECT_EQ(z2, 0.0f);
  EXPECT_EQ(r2, 0.0f);
}

// A NaN coordinate makes every residual NaN, so the tolerance is never met and every correction
// runs.
TEST(LS2XY, UndefinedPointEndsAfterEveryCorrection) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  float t = 3.0f, z2 = 0.0f, r2 = 0.0f;
  int32_t flag = 0, corrections = -1;
  optics::LS2XY(nan, 2.0f, 15.0f, 10.0f, 1.6f, vec(1.0f, 0.0f), t, z2, r2, flag, corrections);
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(corrections, 161);
}

// LS1XY traces the other way, from (D, 0) along -z, and puts the feed-side point at z = D - t;
// here t = 5.742 / 0.6, about 9.57, so the guess of 7.904 needs corrections.
TEST(LS1XY, AxialFlatFaceTracesBackAlongTheAxis) {
  const float P = 15.742f, D = 10.0f, n = 1.6f;
  float z1 = -1.0f, r1 = -1.0f, t = 7.904f;
  int32_t flag = 0, corrections = -1;
  optics::LS1XY(z1, r1, P, D, n, vec(-1.0f, 0.0f), t, D, 0.0f, flag, corrections);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(r1, 0.0f);
  EXPECT_EQ(z1, D - t);
  EXPECT_NEAR(t, (P - D) / (n - 1.0f), 2e-4f);
  EXPECT_GT(corrections, 0);
}

TEST(LS1XY, IndexThreeNeverConverges) {
  float z1 = 0.0f, r1 = 0.0f, t = 2.0f;
  int32_t flag = 0, corrections = -1;
  // Index 3 from t = 2 fails here as it does in LS2XY: flag -1 after 161 corrections.
  optics::LS1XY(z1, r1, 16.0f, 10.0f, 3.0f, vec(-1.0f, 0.0f), t, 10.0f, 0.0f, flag, corrections);
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(corrections, 161);
}

}  // namespace
