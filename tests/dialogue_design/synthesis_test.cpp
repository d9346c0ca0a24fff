/*
 * Checks the lens synthesis steps against numbers worked out by hand: the sample count from radius
 * and step, the quantities derived from a design, points and normals on the given face, one trace
 * of the axial sample, and a full synthesis into preallocated tables. The tests follow the order
 * the steps need: deriveQuantities supplies Rs, P, n and Tc to givenFacePoint and LS2XY, and
 * sampleCount supplies the count that synthesize takes. Most cases start from flatInnerLens and
 * change single fields.
 */
#include "dialogue_design/synthesis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using dialogue_design::DesignParameters;
using dialogue_design::MAX_SAMPLES;

// Side 1 and surface type 1 with epsilon 2.56, so n is 1.6; R and D are both 10, which puts the
// rim ray at 45 degrees.
DesignParameters flatInnerLens(float T = 1.0f) {
  DesignParameters lens;
  lens.side = 1;
  lens.surfaceType = 1;
  lens.epsilon = 2.56f;
  lens.R = 10.0f;
  lens.D = 10.0f;
  lens.T = T;
  return lens;
}

// The count is the integer part of R/h + 1.4. For h = 1.5, 6.67 + 1.4 = 8.07 gives 8; 6.55 + 1.4 =
// 7.95 gives 7. A quotient too large for the tables gives MAX_SAMPLES + 1, and a negative or NaN
// quotient gives 0.
TEST(SampleCount, TruncatesRadiusOverStepPlusOnePointFour) {
  struct Case {
    float R, h;
    int32_t N;
  };
  const Case cases[] = {
      {10.0f, 1.0f, 11},            // on the rim
      {10.0f, 2.0f, 6},
      {10.0f, 1.5f, 8},             // R/h = 6.67 rounds up
      {10.0f, 10.0f / 6.55f, 7},    // fraction 0.55 rounds down
      {10.0f, 10.0f / 6.65f, 8},    // fraction 0.65 rounds up
      {10.0f, 20.0f, 1},
      {10.0f, 10.0f / 3500.0f, MAX_SAMPLES},
      {0.0f, 1.0f, 1},
      {10.0f, 0.001f, MAX_SAMPLES + 1},
      {10.0f, 0.0f, MAX_SAMPLES + 1},  // unbounded
      {1.0e38f, 1.0e-38f, MAX_SAMPLES + 1},
      {10.0f, -1.0f, 0},
      {0.0f, 0.0f, 0},                 // not a number
      {-10.0f, 0.0f, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dialogue_design::sampleCount(c.R, c.h), c.N) << c.R << " / " << c.h;
  }
}

// F = sqrt(10² + 10²) = 14.1421 and P = F + n·T = 15.7421. The expected Tc fits (F − D + (n −
// 1)·T) / (n − 1) = 4.7421 / 0.6 = 7.9036.
TEST(DeriveQuantities, EdgeRayGivesCentreThicknessAndPathTarget) {
  const auto q = dialogue_design::deriveQuantities(flatInnerLens());
  EXPECT_EQ(q.n, 1.6f);
  EXPECT_NEAR(q.F, 14.1421f, 1e-4f);
  EXPECT_NEAR(q.Tc, 7.9036f, 1e-4f);
  EXPECT_NEAR(q.P, 15.7421f, 1e-4f);
  EXPECT_EQ(q.Rs, 0.0f) << "a flat face has no sphere";

  DesignParameters sphere = flatInnerLens();
  sphere.surfaceType = 3;
  sphere.C = 15.0f;
  // A sphere centred at 15 through the rim (10, 10) has radius sqrt(5² + 10²) = sqrt(125) =
  // 11.1803.
  EXPECT_NEAR(dialogue_design::deriveQuantities(sphere).Rs, 11.1803f, 1e-4f);
}

// With n = 1 the divisor n − 1 is zero, which gives infinity. With R = 0 as well, F equals D and
// the quotient becomes 0/0.
TEST(DeriveQuantities, IndexOneMakesTheCentreThicknessInfinite) {
  DesignParameters lens = flatInnerLens();
  lens.epsilon = 1.0f;
  EXPECT_TRUE(std::isinf(dialogue_design::deriveQuantities(lens).Tc));
  lens.R = 0.0f;  // and F - D = 0 as well
  EXPECT_TRUE(std::isnan(dialogue_design::deriveQuantities(lens).Tc));
}

TEST(GivenFacePoint, NormalsPointIntoTheDielectric) {
  // Sphere through the rim (10, 10) with centre 5 (type 2) or 15 (type 3): Rs^2 = 125.
  struct Case {
    int32_t side, type;
    float C, z, nz, nr;
  };
  // w is the axial distance from the sphere centre to its point at r = 2, so rho equals the sphere
  // radius, sqrt(125). The normal is the unit vector from the centre, and its sign flips for side
  // 2.
  const float w = std::sqrt(125.0f - 4.0f);
  const float rho = std::sqrt(4.0f + w * w);
  const Case cases[] = {
      {1, 1, 0.0f, 10.0f, 1.0f, 0.0f},
      {2, 1, 0.0f, 10.0f, -1.0f, 0.0f},
      {1, 2, 5.0f, 5.0f + w, w / rho, 2.0f / rho},
      {2, 2, 5.0f, 5.0f + w, -w / rho, -2.0f / rho},
      {1, 3, 15.0f, 15.0f - w, w / rho, -2.0f / rho},
      {2, 3, 15.0f, 15.0f - w, -w / rho, 2.0f / rho},
  };
  for (const Case& c : cases) {
    DesignParameters lens = flatInnerLens();
    lens.side = c.side;
    lens.surfaceType = c.type;
    lens.C = c.C;
    const auto point = dialogue_design::givenFacePoint(lens, std::sqrt(125.0f), 2.0f);
    SCOPED_TRACE(std::to_string(c.side) + "/" + std::to_string(c.type));
    EXPECT_EQ(point.r, 2.0f);
    EXPECT_EQ(point.z, c.z);
    EXPECT_EQ(point.normal(1), c.nz);
    EXPECT_EQ(point.normal(2), c.nr);
    EXPECT_EQ(point.normal(3), 0.0f);
  }
}

TEST(GivenFacePoint, AxisPointOfASphereHasTheAxialNormal) {
  DesignParameters lens = flatInnerLens();
  lens.surfaceType = 3;
  lens.C = 15.0f;
  for (int32_t side : {1, 2}) {
    lens.side = side;
    const auto point = dialogue_design::givenFacePoint(lens, std::sqrt(125.0f), 0.0f);
    EXPECT_EQ(point.normal(1), side == 1 ? 1.0f : -1.0f);
    EXPECT_EQ(point.normal(2), 0.0f);
  }
}

// A sphere radius of 0 at r = 0 must give NaN components rather than a division by zero.
TEST(GivenFacePoint, DegenerateSphereGivesNoPointInsteadOfDividingByZero) {
  DesignParameters lens = flatInnerLens();
  lens.surfaceType = 2;
  const auto point = dialogue_design::givenFacePoint(lens, 0.0f, 0.0f);  // radius 0 at r = 0
  EXPECT_TRUE(std::isnan(point.normal(1)));
  EXPECT_TRUE(std::isnan(point.normal(2)));
}

TEST(FlatInnerFace, AxialSampleStartsWithTheEdgeThicknessAsResidual) {
  // Centre thickness as the start: the residual equals T, so a T within the
  // tolerance needs no correction and a larger one does.
  struct Case {
    float T;
    bool withoutCorrection;
  };
  // The expected outcomes place the tolerance between 0.5e-4 and 1. A corrections count of -1
  // shows whether LS2XY writes the count at all.
  for (const Case& c : {Case{0.0f, true}, Case{0.5e-4f, true}, Case{1.0f, false}}) {
    const DesignParameters lens = flatInnerLens(c.T);
    const auto q = dialogue_design::deriveQuantities(lens);
    const auto point = dialogue_design::givenFacePoint(lens, q.Rs, 0.0f);
    float t = q.Tc, z2 = 0.0f, r2 = 0.0f;
    int32_t flag = 0, corrections = -1;
    optics::LS2XY(point.z, point.r, q.P, lens.D, q.n, point.normal, t, z2, r2, flag, corrections);
    EXPECT_EQ(flag, 1) << c.T;
    EXPECT_EQ(corrections == 0, c.withoutCorrection) << c.T;
  }
}

// The tests allocate the tables with make_unique rather than on the stack.
struct Tables {
  dialogue_design::LensProfile profile;
  dialogue_design::HalfTables half;
  dialogue_design::Samples pathLength;
};

// MAX_SAMPLES + 1 is the count sampleCount gives on overflow; synthesize must reject it and leave
// profile.N at 0.
TEST(Synthesize, CountBeyondTheTablesTracesNothing) {
  auto tables = std::make_unique<Tables>();
  const DesignParameters lens = flatInnerLens();
  const auto result = dialogue_design::synthesize(lens, dialogue_design::deriveQuantities(lens), 0.001f,
                                         MAX_SAMPLES + 1, tables->profile, tables->half,
                                         tables->pathLength);
  EXPECT_FALSE(result.converged);
  EXPECT_EQ(result.samples, 0);
  EXPECT_EQ(tables->profile.N, 0);
}

TEST(Synthesize, FullCapacityDesignReachesTheRim) {
  auto tables = std::make_unique<Tables>();
  const DesignParameters lens = flatInnerLens();
  const float h = 10.0f / 3500.0f;
  const int32_t N = dialogue_design::sampleCount(lens.R, h);
  ASSERT_EQ(N, MAX_SAMPLES);
  const auto result = dialogue_design::synthesize(lens, dialogue_design::deriveQuantities(lens), h, N,
                                         tables->profile, tables->half, tables->pathLength);
  EXPECT_TRUE(result.converged);
  EXPECT_EQ(result.samples, N);
  EXPECT_NEAR(tables->half.r1(N), 10.0f, 1e-3f);
  // Index 2N − 1 is the far end of the profile, and the negative R2(1) lies on its mirrored half.
  EXPECT_NEAR(tables->profile.Z2(2 * N - 1), 12.042f, 1e-3f);
  EXPECT_NEAR(tables->profile.R2(1), -11.006f, 1e-3f);
  EXPECT_NEAR(tables->pathLength(N), 2.2762f, 1e-3f);
}

}  // namespace
