// The faces, the 3D ray trace and the Bessel row of the physical-optics
// engine, each against a closed form or an independent routine: Fresnel's
// formulas written out here, the lossless quarter-wave layer, the synthesis's
// own face points and its equal-path condition, and the standard library's
// Bessel functions.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <variant>

#include "lens/lens_synthesis.h"
#include "physical_optics/bessel.h"
#include "physical_optics/lens_faces.h"
#include "physical_optics/ray_trace.h"
#include "radiation/transmission.h"

namespace {

using namespace physical_optics;
constexpr double PI = std::numbers::pi;

lens::LensRequest flatFeedFace() {
  lens::LensRequest request;
  request.epsilon = 2.5;
  request.radius = 15.0;
  request.edgeDistance = 25.0;
  request.edgeThickness = 1.0;
  return request;
}

TEST(Bessel, RowAgreesWithTheStandardLibrary) {
  const double arguments[] = {0.0, 1e-3, 0.7, 5.0, 31.4, 94.2, 150.0};
  constexpr int TOP = 180;
  std::vector<double> row(TOP + 1);
  for (double x : arguments) {
    besselRow(x, TOP, row.data());
    for (int m = 0; m <= TOP; ++m) {
      EXPECT_NEAR(row[m], std::cyl_bessel_j(static_cast<double>(m), x), 1e-12) << "x " << x << " m " << m;
    }
  }
}

TEST(FaceTransmission, AgreesWithFresnelAndTheQuarterWaveLayer) {
  const double n = 1.6;
  // Fresnel's amplitude transmissions, times sqrt(n2 cos t / n1 cos i) to carry power.
  const auto fresnel = [](double n1, double n2, double ci, double& te, double& tm) {
    const double ct = std::sqrt(1.0 - std::pow(n1 / n2, 2) * (1.0 - ci * ci));
    const double toPower = std::sqrt(n2 * ct / (n1 * ci));
    te = 2.0 * n1 * ci / (n1 * ci + n2 * ct) * toPower;
    tm = 2.0 * n1 * ci / (n2 * ci + n1 * ct) * toPower;
  };
  struct Case {
    const char* name;
    double n1, n2, incidenceDeg;
  };
  const Case bare[] = {{"into the lens, normal", 1.0, n, 0.0},
                       {"into the lens, 50 deg", 1.0, n, 50.0},
                       {"out of the lens, 30 deg", n, 1.0, 30.0}};
  for (const Case& c : bare) {
    const double ci = std::cos(c.incidenceDeg * PI / 180.0);
    double te = 0.0, tm = 0.0;
    fresnel(c.n1, c.n2, ci, te, tm);
    const FaceTransmission t = faceTransmission(c.n1, c.n2, ci, false);
    ASSERT_TRUE(t.passes) << c.name;
    EXPECT_NEAR(t.te.real(), te, 1e-12) << c.name;
    EXPECT_NEAR(t.tm.real(), tm, 1e-12) << c.name;
    EXPECT_NEAR(t.te.imag(), 0.0, 1e-15) << c.name;
  }
  // The ideal layer lets everything through at normal incidence, a quarter turn late.
  const FaceTransmission layer = faceTransmission(1.0, n, 1.0, true);
  EXPECT_NEAR(std::abs(layer.te), 1.0, 1e-12);
  EXPECT_NEAR(std::arg(layer.te), -PI / 2.0, 1e-12);
  EXPECT_NEAR(std::arg(layer.tm), -PI / 2.0, 1e-12);
  // Obliquely its powers are those of the budget's own layer model.
  const double ci = std::cos(40.0 * PI / 180.0);
  const auto power = radiation::matchedTransmission(1.0, n, ci);
  const FaceTransmission oblique = faceTransmission(1.0, n, ci, true);
  EXPECT_NEAR(std::norm(oblique.te), power.te, 1e-12);
  EXPECT_NEAR(std::norm(oblique.tm), power.tm, 1e-12);
  // Beyond the critical angle nothing leaves.
  EXPECT_FALSE(faceTransmission(n, 1.0, std::cos(60.0 * PI / 180.0), false).passes);
}

TEST(LensFaces, PassThroughTheSynthesisPointsBetweenTheirKnots) {
  for (const lens::Side side : {lens::Side::Inner, lens::Side::Outer}) {
    lens::LensRequest request = flatFeedFace();
    request.side = side;
    if (side == lens::Side::Outer) request.edgeDistance = 40.0;
    const LensFacesOrProblem faces = lensFaces(request, 257);
    ASSERT_TRUE(faces.problem.empty()) << faces.problem;
    for (double r : {0.37, 3.3, 7.77, 11.1, 14.93}) {
      const lens::SampleTrace trace = lens::traceSample(request, r);
      ASSERT_EQ(trace.failure, lens::Failure::None);
      double z = 0.0, slope = 0.0;
      faces.faces.feedFace.at(trace.sample.r1, z, slope);
      EXPECT_NEAR(z, trace.sample.z1, 1e-7) << r;
      faces.faces.radiationFace.at(trace.sample.r2, z, slope);
      EXPECT_NEAR(z, trace.sample.z2, 1e-7) << r;
    }
  }
}

TEST(RayTrace, RaysFromTheFocusLeaveAlongTheAxisInPhase) {
  const lens::LensRequest request = flatFeedFace();
  const LensFacesOrProblem built = lensFaces(request);
  ASSERT_TRUE(built.problem.empty());
  const LensFaces& faces = built.faces;
  const double n = faces.n, k = 2.0 * PI;
  const TraceSetup setup{k, 1.0, 0.0, false, false};
  const CVec3 unitField{1.0, 0.0, 0.0};
  const double plane = 40.0;  // a plane beyond the lens
  double phase0 = 0.0;
  for (double theta : {0.0, 0.1, 0.3, 0.5}) {
    for (double phi : {0.0, 0.7, 2.0}) {
      const Vec3 d = direction(theta, phi);
      const CVec3 field = Complex(1.0) * (std::cos(phi) * thetaUnit(theta, phi) - std::sin(phi) * phiUnit(phi));
      const RayExit ray = traceRay(faces, setup, {}, d, theta == 0.0 ? unitField : field);
      ASSERT_TRUE(ray.transmitted) << theta;
      EXPECT_NEAR(ray.direction.z, 1.0, 1e-9) << theta << " " << phi;
      // The optical path to the plane is the design's, the same for every ray.
      const double lengthInside = norm(ray.exit - ray.entry);
      const double path = norm(ray.entry) + n * lengthInside + plane - ray.exit.z;
      const double phase = std::arg(ray.field.x) - k * (plane - ray.exit.z);
      if (theta == 0.0) phase0 = phase;
      EXPECT_NEAR(std::remainder(phase - phase0, 2.0 * PI), 0.0, 1e-6) << theta << " " << phi;
      EXPECT_NEAR(path, lens::derive(request).pathTarget + plane - request.edgeDistance, 1e-6);
      // The power left is the product of the two faces' Fresnel powers.
      if (theta == 0.0) {
        const double t = 4.0 * n / std::pow(1.0 + n, 2);
        EXPECT_NEAR(squaredNorm(ray.field), t * t, 1e-12);
      }
    }
  }
}

TEST(RayTrace, TheShadowEndsAtTheRim) {
  const LensFacesOrProblem built = lensFaces(flatFeedFace());
  const LensFaces& faces = built.faces;
  const double rimAngle = std::atan2(faces.feedFace.rimRadius(), faces.feedFace.rimZ());
  const double bandAngle = std::atan2(faces.radiationFace.rimRadius(), faces.radiationFace.rimZ());
  const double edge = std::max(rimAngle, bandAngle);
  for (double phi : {0.0, 1.0, 4.0}) {
    EXPECT_TRUE(meetsLens(faces, {}, direction(edge - 1e-6, phi)));
    EXPECT_FALSE(meetsLens(faces, {}, direction(edge + 1e-6, phi)));
    EXPECT_FALSE(meetsLens(faces, {}, direction(2.0, phi)));
  }
}

}  // namespace
