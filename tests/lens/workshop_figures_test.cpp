// The figures a workshop checks and the deviations it may make, against
// closed forms of the flat-faced lenses: with the radiation-side face flat
// the feed-side face is the hyperbola sqrt(z^2 + r^2) = F0 + n (z - F0); with
// the feed-side face flat the rim ray bends once by Snell's law.
#include "lens/dimensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "lens_request.h"

namespace {

using lens::Side;
using lens::Surface;
using lenstest::lensOf;

// The outer-flat lens's closed forms: P = hypot(R, D) + n T, and on the axis
// n (D - F0) + F0 = P.
struct HyperbolicLens {
  double n, R, D, T;
  double focal() const { return (n * D - (std::hypot(R, D) + n * T)) / (n - 1.0); }
  // The feed-side face at r: the larger root of (n^2 - 1) z^2 + 2 a n z + a^2 - r^2 = 0, a = F0 (1 - n).
  double feedFaceZ(double r) const {
    const double a = focal() * (1.0 - n), q = n * n - 1.0;
    return (-a * n + std::sqrt(a * a * n * n - q * (a * a - r * r))) / q;
  }
  lens::LensRequest request() const { return lensOf(Side::Outer, Surface::Flat, n * n, R, D, T); }
};

// The inner-flat lens's rim: the rim ray enters (D, R) at atan(R / D), runs
// at asin(sin / n) for t = n T / (n - cos) inside; on the axis (n - 1) t0 + D = P.
struct FlatFeedFaceLens {
  double n, R, D, T;
  double inside() const { return std::asin(R / std::hypot(R, D) / n); }
  double rimRay() const { return n * T / (n - std::cos(inside())); }
  double centre() const { return (std::hypot(R, D) + n * T - D) / (n - 1.0); }
  lens::LensRequest request() const { return lensOf(Side::Inner, Surface::Flat, n * n, R, D, T); }
};

lens::Dimensions dimensionsOf(const lens::LensRequest& request) {
  const lens::Design design = lens::synthesizeToRim(request, 201);
  EXPECT_TRUE(design.complete());
  return lens::dimensionsOf(design);
}

TEST(CaliperFigures, FlatFacedLensesInClosedForm) {
  for (const HyperbolicLens lens : {HyperbolicLens{1.6, 10, 40, 1}, HyperbolicLens{3.4, 25, 30, 0.5},
                                    HyperbolicLens{1.05, 5, 60, 2}}) {
    SCOPED_TRACE(lens.n);
    const lens::Dimensions d = dimensionsOf(lens.request());
    const double tolerance = 1e-9 * lens.R;
    EXPECT_NEAR(d.outsideDiameter, 2 * lens.R, tolerance);
    EXPECT_NEAR(d.feedRimDiameter, 2 * lens.R, tolerance);
    EXPECT_NEAR(d.overallLength, lens.D - lens.focal(), tolerance);
    EXPECT_NEAR(d.axialEdgeThickness, lens.D - lens.feedFaceZ(lens.R), tolerance);
  }
  for (const FlatFeedFaceLens lens : {FlatFeedFaceLens{1.6, 10, 20, 1}, FlatFeedFaceLens{2, 15, 15, 3}}) {
    SCOPED_TRACE(lens.n);
    const lens::Dimensions d = dimensionsOf(lens.request());
    const double tolerance = 1e-9 * lens.R;
    // The radiation-side rim lies beyond the feed-side one: that is the part's widest point.
    EXPECT_NEAR(d.outsideDiameter, 2 * (lens.R + lens.rimRay() * std::sin(lens.inside())), tolerance);
    EXPECT_NEAR(d.feedRimDiameter, 2 * lens.R, tolerance);
    EXPECT_NEAR(d.overallLength, lens.centre(), tolerance);
    EXPECT_NEAR(d.axialEdgeThickness, lens.rimRay() * std::cos(lens.inside()), tolerance);
  }
}

// A meniscus (a feed-side sphere centred beyond the feed, concave towards it)
// is longer than its centre and wider than its aperture where its feed-side
// rim is the widest: the figures bound every sample.
TEST(CaliperFigures, AMeniscusIsBoundedByItsFigures) {
  const lens::Design design = lens::synthesizeToRim(lensOf(Side::Inner, Surface::Sphere, 2.56, 10, 12, 1, -20), 101);
  ASSERT_TRUE(design.complete()) << lens::describe(design.failure);
  const lens::Dimensions d = lens::dimensionsOf(design);
  double zLow = 1e300, zHigh = -1e300, rHigh = 0;
  for (const lens::Sample& s : design.samples) {
    zLow = std::min({zLow, s.z1, s.z2});
    zHigh = std::max({zHigh, s.z1, s.z2});
    rHigh = std::max({rHigh, s.r1, s.r2});
  }
  EXPECT_GE(d.overallLength, zHigh - zLow - 1e-12);
  EXPECT_GT(d.overallLength, d.centreThickness);
  EXPECT_NEAR(d.outsideDiameter, 2 * rHigh, 1e-9);
  EXPECT_NEAR(d.feedRimDiameter, 2 * design.samples.back().r1, 1e-12);
}

TEST(FaceHeights, HyperbolicFeedFaceAndFlatRadiationFace) {
  const HyperbolicLens lens{1.6, 10, 40, 1};
  for (const double r : {0.0, 1e-3, 2.5, 7.0, 9.999, 10.0}) {
    SCOPED_TRACE(r);
    const lens::FaceHeights h = lens::faceHeightsAt(lens.request(), r);
    ASSERT_TRUE(h.feedFace && h.radiationFace);
    EXPECT_NEAR(*h.feedFace, lens.feedFaceZ(r), 1e-10 * lens.D);
    EXPECT_DOUBLE_EQ(*h.radiationFace, lens.D);
  }
  EXPECT_FALSE(lens::faceHeightsAt(lens.request(), 10.001).feedFace);
}

// The radiation-side face of a flat feed-side face: each height found meets
// the path condition n t + L1 + D - z = P along the ray that reaches it,
// the ray found here by Snell's law alone.
TEST(FaceHeights, RadiationFaceBehindAFlatFeedFaceMeetsThePathCondition) {
  const FlatFeedFaceLens lens{1.6, 10, 20, 1};
  const double P = std::hypot(lens.R, lens.D) + lens.n * lens.T;
  const double rim = lens.R + lens.rimRay() * std::sin(lens.inside());
  for (const double r : {0.5, 4.0, 9.0, 10.5, rim}) {
    SCOPED_TRACE(r);
    const lens::FaceHeights h = lens::faceHeightsAt(lens.request(), r);
    ASSERT_TRUE(h.radiationFace);
    const double z = *h.radiationFace;
    // The entry radius rho whose refracted ray reaches (z, r).
    const auto reach = [&](double rho) {
      const double inside = std::asin(rho / std::hypot(rho, lens.D) / lens.n);
      return rho + (z - lens.D) * std::tan(inside);
    };
    double low = 0, high = lens.R;
    for (int i = 0; i < 200; ++i) (reach(0.5 * (low + high)) < r ? low : high) = 0.5 * (low + high);
    const double rho = 0.5 * (low + high);
    const double t = std::hypot(r - rho, z - lens.D);
    EXPECT_NEAR(lens.n * t + std::hypot(rho, lens.D) + lens.D - z, P, 1e-9 * P);
    EXPECT_EQ(h.feedFace.has_value(), r <= lens.R);
  }
  EXPECT_FALSE(lens::faceHeightsAt(lens.request(), rim * 1.0001).radiationFace);
}

// Ruze's law solved for 0.1 dB: exp(-(2 pi (n - 1) delta / lambda)^2) is the
// gain kept.
TEST(Tolerances, SurfaceDeviationCostsTheGainAskedFor) {
  struct Case {
    double n, wavelength, lossDb;
  };
  for (const Case c : {Case{1.6, 10, 0.1}, Case{3.4, 0.5, 0.1}, Case{1.05, 300, 0.1}, Case{1.6, 10, 1.0}}) {
    const double delta = lens::ruzeDeviation(c.n, c.wavelength, c.lossDb);
    const double phase = 2 * std::numbers::pi * (c.n - 1) * delta / c.wavelength;
    EXPECT_NEAR(-10 * std::log10(std::exp(-phase * phase)), c.lossDb, 1e-12);
  }
  // A figure to hold by hand: n = 1.6 at 10 mm loses 0.1 dB at 0.40251 mm rms.
  EXPECT_NEAR(lens::ruzeDeviation(1.6, 10, 0.1), 0.40251, 5e-6);
}

// The paraxial focus of the lens as made lies where the equal-path design put
// the feed, for every kind of lens.
TEST(Tolerances, ParaxialFocusAtTheDesignIndexIsTheFocalDistance) {
  const lens::LensRequest lenses[] = {lensOf(Side::Outer, Surface::Flat, 2.56, 10, 40, 1),
                                      lensOf(Side::Inner, Surface::Flat, 2.56, 10, 20, 1),
                                      lensOf(Side::Inner, Surface::Sphere, 2.56, 10, 12, 1, -20),
                                      lensOf(Side::Outer, Surface::Sphere, 4, 12, 30, 2, 0)};
  for (const lens::LensRequest& request : lenses) {
    const lens::VertexShape shape = lens::vertexShapeOf(request);
    const double focal = lens::traceSample(request, 0).sample.z1;
    EXPECT_NEAR(lens::paraxialFocus(shape, std::sqrt(request.epsilon)), focal, 1e-6 * focal);
  }
}

// The hyperbolic lens's vertex radius is F0 (n - 1), its focus there
// F0 (n - 1) / (n' - 1) for an index n': the focus moves by lambda / 10 for
// d epsilon = 2 n (n - 1) lambda / (10 F0).
TEST(Tolerances, PermittivityMovingTheFocusOfAHyperbolicLensByATenthOfAWavelength) {
  for (const HyperbolicLens lens : {HyperbolicLens{1.6, 10, 40, 1}, HyperbolicLens{3.4, 25, 30, 0.5}}) {
    const double wavelength = 3.0;
    const auto tolerances = lens::tolerancesOf(lens.request(), wavelength);
    ASSERT_TRUE(tolerances);
    const double expected = 2 * lens.n * (lens.n - 1) * wavelength / (10 * lens.focal());
    EXPECT_NEAR(tolerances->permittivity, expected, 1e-6 * expected);
    EXPECT_DOUBLE_EQ(tolerances->surfaceRms, lens::ruzeDeviation(lens.n, wavelength, 0.1));
  }
}

}  // namespace
