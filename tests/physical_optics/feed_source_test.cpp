// The feed placed near the focus: its field's power is the pattern's in each
// plane, its polarisation is along x on the axis, its phase is that of a
// point source at the phase centre of each plane (blended between them) plus
// the measured phase, and its power over the sphere is the closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <variant>

#include "physical_optics/feed_source.h"

namespace {

using namespace physical_optics;
constexpr double PI = std::numbers::pi;
constexpr double DEG = PI / 180.0;

FeedPlacement placed(const char* text) {
  FeedPlacement placement;
  placement.feed = radiation::analyticFeed(std::get<radiation::FeedText>(radiation::readFeedText(text)));
  return placement;
}

TEST(FeedSource, PowerPolarisationAndPhaseOfEachPlane) {
  FeedPlacement feed = placed("cosq:60,-10");
  feed.phaseCentreE = 0.3;
  feed.phaseCentreH = -0.2;
  feed.phase = {{0.0, 90.0}, {0.0, 45.0}, {0.0, -30.0}};  // degrees, linear in theta
  const double k = 2.0 * PI, q = feed.feed.exponent;
  struct Case {
    double thetaDeg, phiDeg;
  };
  for (const Case c : {Case{0, 0}, Case{20, 0}, Case{40, 90}, Case{30, 45}, Case{60, 200}}) {
    const double theta = c.thetaDeg * DEG, phi = c.phiDeg * DEG;
    const CVec3 e = feedField(feed, direction(theta, phi), k);
    EXPECT_NEAR(squaredNorm(e), std::pow(std::cos(theta), q), 1e-12) << c.thetaDeg;  // P_E = P_H = cos^q
    // Blended phase: centre d(phi) = dE cos^2 + dH sin^2, measured phase likewise.
    const double c2 = std::pow(std::cos(phi), 2), s2 = 1.0 - c2;
    const double expected = k * (0.3 * c2 - 0.2 * s2) * std::cos(theta) +
                            (45.0 * c2 - 30.0 * s2) * (c.thetaDeg / 90.0) * DEG;
    // The phase of the co-polar part (x on the axis): cos(phi) theta_hat - sin(phi) phi_hat.
    const Vec3 co = std::cos(phi) * thetaUnit(theta, phi) - std::sin(phi) * phiUnit(phi);
    EXPECT_NEAR(std::remainder(std::arg(dot(e, co)) - expected, 2.0 * PI), 0.0, 1e-12) << c.thetaDeg << " " << c.phiDeg;
  }
  // On the axis the field is along x alone.
  const CVec3 axis = feedField(feed, {0.0, 0.0, 1.0}, k);
  EXPECT_NEAR(std::abs(axis.y) + std::abs(axis.z), 0.0, 1e-15);
}

// A table's phase columns become the placed feed's measured phase; the
// analytic models and tables without them bring none.
TEST(FeedSource, TablePhaseColumnsReachThePlacedFeed) {
  radiation::FeedTable table{{0.0, 30.0, 60.0}, {0.0, -3.0, -10.0}, {0.0, -2.0, -8.0}};
  table.ePlanePhaseDeg = {0.0, 20.0, 180.0};
  table.hPlanePhaseDeg = {0.0, -10.0, -40.0};
  const FeedPhase phase = phaseOf(radiation::tableFeed(table, "horn.csv"));
  EXPECT_EQ(phase.thetaDeg, table.thetaDeg);
  EXPECT_EQ(phase.ePlaneDeg, table.ePlanePhaseDeg);
  EXPECT_EQ(phase.hPlaneDeg, table.hPlanePhaseDeg);
  EXPECT_TRUE(phaseOf(placed("cosq:60,-10").feed).thetaDeg.empty());
  EXPECT_TRUE(phaseOf(radiation::tableFeed({{0.0, 30.0}, {0.0, -3.0}, {0.0, -3.0}}, "t.csv")).thetaDeg.empty());
}

TEST(FeedSource, PowerOverTheSphereIsTheClosedForm) {
  // pi int (P_E + P_H) sin(theta) dtheta: for cos^q(theta) up to 90 deg
  // 2 pi / (q + 1); for cos^n(theta / 2) over the sphere 8 pi / (n + 2).
  const FeedPlacement cosq = placed("cosq:60,-10");
  EXPECT_NEAR(feedPower(*cosq.feed.pattern), 2.0 * PI / (cosq.feed.exponent + 1.0), 1e-9);
  const FeedPlacement cosHalf = placed("cos-half:60,-10");
  EXPECT_NEAR(feedPower(*cosHalf.feed.pattern), 8.0 * PI / (cosHalf.feed.exponent + 2.0), 1e-9);
}

}  // namespace
