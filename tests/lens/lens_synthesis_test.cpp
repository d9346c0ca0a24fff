/*
 * Tests lens synthesis in several ways: designs from lens::synthesize are written to CSV, read
 * back and checked against an independent Snell's-law trace; the axial sample is checked against a
 * closed form; impossible requests must report their failure and sample; and the safeguarded root
 * finder is tested on its own. A design is sampled at radii 0, step, 2·step, and so on, so sample
 * k lies at radius (k − 1)·step. Requests come from lensOf, whose arguments are side, surface,
 * epsilon, R, D, T and an optional centre.
 */
#include "lens/lens_synthesis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "csv_faces.h"
#include "lens_request.h"
#include "lens/lens_writers.h"
#include "lens/safeguarded_root.h"
#include "snell_trace.h"

namespace {

using lens::Failure;
using lens::LensRequest;
using lens::Side;
using lens::Surface;

using lenstest::lensOf;

// Pairs a request with the label that SCOPED_TRACE prints, so a failing lens in the loop is named
// in the report.
struct NamedLens {
  const char* name;
  LensRequest request;
};

// Lenses beyond the dialogue's range (silicon, alumina, foam) and within it.
const NamedLens TRACED_LENSES[] = {
    {"silicon, flat inner face", lensOf(Side::Inner, Surface::Flat, 11.7, 10, 10, 1)},
    {"alumina, flat outer face", lensOf(Side::Outer, Surface::Flat, 9.8, 10, 10, 1)},
    {"foam, flat inner face", lensOf(Side::Inner, Surface::Flat, 1.1, 10, 40, 1)},
    {"foam, flat outer face", lensOf(Side::Outer, Surface::Flat, 1.1, 20, 80, 0.5)},
    {"polyethylene, spherical outer face", lensOf(Side::Outer, Surface::Sphere, 2.3, 10, 12, 1, 0)},
    {"silicon, spherical inner face", lensOf(Side::Inner, Surface::Sphere, 11.7, 10, 10, 1, -20)},
};

// Every ray, traced by Snell's law through the faces read back from the CSV,
// leaves parallel to the axis and has the same optical path to a plane.
TEST(LensSynthesis, RaysThroughTheCsvFacesLeaveParallelWithEqualPaths) {
  for (const auto& lens : TRACED_LENSES) {
    SCOPED_TRACE(lens.name);
    // A step of R/2000 with 2001 samples puts the last sample exactly on radius R.
    const auto design = lens::synthesize(lens.request, lens.request.radius / 2000.0, 2001);
    ASSERT_TRUE(design.complete()) << lens::describe(design.failure) << " at " << design.failedSample;
    std::string header;
    const auto rows = lenstest::readCsv(lens::csvTable(design), header);
    ASSERT_EQ(rows.size(), 2001u);
    const auto feedFace = lenstest::feedFaceOf(rows);
    const auto radiationFace = lenstest::radiationFaceOf(rows);
    double plane = 0.0;
    // Column 2 is z2, so the reference plane lies one unit beyond the farthest point of the
    // radiation face, and every traced ray crosses it after leaving the lens.
    for (const auto& row : rows) plane = std::max(plane, row[2] + 1.0);
    double shortest = 1e300, longest = -1e300, worstAngle = 0.0;
    // Tracing every 20th sample, 0, 20, …, 2000, gives 101 rays, including both the axial ray and
    // the rim ray.
    for (std::size_t i = 0; i < rows.size(); i += 20) {
      // The refractive index passed to the trace is sqrt(epsilon).
      const auto ray = lenstest::traceSample(feedFace, radiationFace, i, std::sqrt(lens.request.epsilon), plane);
      ASSERT_TRUE(ray.has_value()) << "sample " << i + 1;
      worstAngle = std::max(worstAngle, std::fabs(ray->exitAngle));
      shortest = std::min(shortest, ray->opticalPath);
      longest = std::max(longest, ray->opticalPath);
    }
    EXPECT_LT(worstAngle, 1e-3);
    // The spread of optical paths must stay within a thousandth of the radius, for example 0.01
    // for R = 10.
    EXPECT_LT(longest - shortest, 1e-3 * lens.request.radius);
  }
}

TEST(LensSynthesis, CsvNumbersReadBackToTheSameDoubles) {
  const auto design = lens::synthesize(TRACED_LENSES[0].request, 0.1, 101);
  std::string header;
  const auto rows = lenstest::readCsv(lens::csvTable(design), header);
  EXPECT_EQ(header, lenstest::CSV_HEADER);
  ASSERT_EQ(rows.size(), design.samples.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& s = design.samples[i];
    // Exact equality means the CSV must print enough digits for each double to read back
    // unchanged.
    EXPECT_EQ(rows[i][0], s.z1);
    EXPECT_EQ(rows[i][1], s.r1);
    EXPECT_EQ(rows[i][2], s.z2);
    EXPECT_EQ(rows[i][3], s.r2);
    EXPECT_EQ(rows[i][4], s.pathLength);
    // The angle column is in degrees, and the conversion rounds, so this one column is compared
    // within 1e-12.
    EXPECT_NEAR(rows[i][5], s.feedAngle * 180.0 / 3.14159265358979323846, 1e-12);
  }
}

// The worked design of the dialogue (flat inner face, 2.56, R = D = T... = 10, 10, 1):
// the axial sample solves (n - 1) t + D = P exactly.
TEST(LensSynthesis, AxialSampleSolvesThePathConditionInClosedForm) {
  const auto request = lensOf(Side::Inner, Surface::Flat, 2.56, 10, 10, 1);
  const auto design = lens::synthesize(request, 1.0, 11);
  ASSERT_TRUE(design.complete());
  // With n = sqrt(2.56) = 1.6, P is sqrt(10² + 10²) + 1.6·1. Solving (n − 1) t + D = P then gives
  // t = (P − 10)/0.6, and the radiation face on the axis sits at D + t.
  const double P = std::sqrt(200.0) + 1.6;
  EXPECT_NEAR(design.samples[0].pathLength, (P - 10.0) / 0.6, 1e-12);
  EXPECT_NEAR(design.samples[0].z2, 10.0 + (P - 10.0) / 0.6, 1e-12);
  EXPECT_EQ(design.samples[0].r2, 0.0);
}

// Where no lens exists the design says why and at which sample.
TEST(LensSynthesis, FailuresNameTheCauseAndTheSample) {
  struct Case {
    const char* name;
    LensRequest request;
    double step;
    int64_t count;
    Failure failure;
    int64_t sample;
  };
  // Each case fails at its given sample. For example, the first case fails at sample 8, which lies
  // at radius 7 × 1.5 = 10.5.
  const Case cases[] = {
      {"last sample beyond the sphere", lensOf(Side::Inner, Surface::Sphere, 2.56, 10, 10, 1, 10),
       1.5, 8, Failure::BeyondSphere, 8},
      {"sphere convex to the feed seen from behind",
       lensOf(Side::Inner, Surface::Sphere, 2.56, 10, 10, 1, 15), 2, 6, Failure::HiddenFromFeed, 5},
      {"foam cannot turn a feed ray wider than about 18 degrees",
       lensOf(Side::Inner, Surface::Flat, 1.1, 10, 10, 1), 1, 11, Failure::ReflectedAtRadiationFace, 5},
      {"concave outer face spreads the rays too wide for the feed-side face",
       lensOf(Side::Outer, Surface::Sphere, 2.56, 10, 12, 0.5, 30), 1, 11, Failure::ReflectedAtFeedFace,
       10},
      {"thick foam lens reaching behind the feed", lensOf(Side::Outer, Surface::Flat, 1.1, 10, 10, 1), 1,
       11, Failure::HiddenFromFeed, 1},
      {"outer hemisphere reaches the axis-parallel rim",
       lensOf(Side::Outer, Surface::Sphere, 2.56, 10, 10, 1, 10), 1, 11, Failure::ParallelToAxis, 11},
      {"no edge thickness and a sample beyond the rim", lensOf(Side::Inner, Surface::Flat, 2.56, 10, 10, 0),
       1.5, 8, Failure::FacesCross, 8},
      {"flat inner face through the feed", lensOf(Side::Inner, Surface::Flat, 2.56, 10, 0, 1), 1, 11,
       Failure::FaceAtFeed, 1},
  };
  for (const Case& c : cases) {
    const auto design = lens::synthesize(c.request, c.step, c.count);
    EXPECT_EQ(design.failure, c.failure) << c.name << ": " << lens::describe(design.failure);
    EXPECT_EQ(design.failedSample, c.sample) << c.name;
    // A design that fails keeps only the samples before the failure, so sample 8 failing leaves 7
    // samples.
    EXPECT_EQ(static_cast<int64_t>(design.samples.size()), c.sample - 1) << c.name;
    EXPECT_DOUBLE_EQ(design.failedRadius, static_cast<double>(c.sample - 1) * c.step) << c.name;
  }
}

// The dialogue's correction never converges on the axis for a dielectric
// constant of 9 or more; the root finder designs every such lens.
TEST(LensSynthesis, HighDielectricConstantsAreDesigned) {
  // Five dielectric constants times two sides make ten designs, and every one of them must
  // complete.
  for (double epsilon : {9.0, 9.8, 11.7, 16.0, 40.0}) {
    for (Side side : {Side::Inner, Side::Outer}) {
      const auto design = lens::synthesize(lensOf(side, Surface::Flat, epsilon, 10, 10, 1), 0.1, 101);
      EXPECT_TRUE(design.complete()) << epsilon << ": " << lens::describe(design.failure) << " at "
                                     << design.failedSample;
    }
  }
}

TEST(SafeguardedRoot, BisectsWhereNewtonWouldLeaveTheBracket) {
  // atan has Newton steps that overshoot far from its root at 0.3.
  int evaluations = 0;
  // The function writes its derivative through slope and returns its value, which is the pair
  // safeguardedRoot uses for its Newton steps.
  const auto f = [&](double t, double& slope) {
    ++evaluations;
    slope = 1.0 / (1.0 + (t - 0.3) * (t - 0.3));
    return std::atan(t - 0.3);
  };
  const double root = lens::safeguardedRoot(f, -50.0, 50.0, 40.0, 1e-14);
  EXPECT_NEAR(root, 0.3, 1e-13);
  // The evaluation count bounds the work, while the root itself is held to 1e-13.
  EXPECT_LT(evaluations, 100);
}

}  // namespace
