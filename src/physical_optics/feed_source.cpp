/*
 * Gives a feed's far field in a unit direction, built from its E- and H-plane power patterns,
 * blended over phi by cos² and sin². Its phase comes from the phase-centre offsets and an optional
 * tabulated phase, which phaseOf extracts and phaseAt interpolates. feedPower integrates the
 * pattern's total radiated power.
 */
#include "physical_optics/feed_source.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numeric/constants.h"

namespace physical_optics {
namespace {

// Interpolates linearly in degrees, clamps beyond the table ends, and gives 0 for an empty table.
// With thetaDeg {0,10} and valueDeg {0,20}, theta 5° gives s = 0.5, so 10° in radians.
double phaseAt(const std::vector<double>& thetaDeg, const std::vector<double>& valueDeg, double theta) {
  if (thetaDeg.empty()) return 0.0;
  const double t = theta / numeric::DEGREE;
  if (t <= thetaDeg.front()) return valueDeg.front() * numeric::DEGREE;
  if (t >= thetaDeg.back()) return valueDeg.back() * numeric::DEGREE;
  const auto upper = std::upper_bound(thetaDeg.begin(), thetaDeg.end(), t);
  const std::size_t i = static_cast<std::size_t>(upper - thetaDeg.begin()) - 1;
  const double s = (t - thetaDeg[i]) / (thetaDeg[i + 1] - thetaDeg[i]);
  return ((1.0 - s) * valueDeg[i] + s * valueDeg[i + 1]) * numeric::DEGREE;
}

}  // namespace

CVec3 feedField(const FeedPlacement& placement, Vec3 d, double k) {
  // The clamp keeps acos defined when rounding pushes d.z past ±1. On the axis, phi is taken as 0.
  const double theta = std::acos(std::clamp(d.z, -1.0, 1.0));
  const double phi = (d.x == 0.0 && d.y == 0.0) ? 0.0 : std::atan2(d.y, d.x);
  const radiation::PlanePower p = placement.feed.pattern->power(theta);
  const double c = std::cos(phi), s = std::sin(phi), c2 = c * c, s2 = s * s;
  // At phi 0 this is the E-plane centre, at 90° the H-plane one, and at 45° their mean.
  const double centre = placement.phaseCentreE * c2 + placement.phaseCentreH * s2;
  const FeedPhase& table = placement.phase;
  const double psi = k * centre * std::cos(theta) + phaseAt(table.thetaDeg, table.ePlaneDeg, theta) * c2 +
                     phaseAt(table.thetaDeg, table.hPlaneDeg, theta) * s2;
  const Complex turn = std::polar(1.0, psi);
  const CVec3 along = (std::sqrt(p.e) * c * turn) * thetaUnit(theta, phi);
  return along - (std::sqrt(p.h) * s * turn) * phiUnit(phi);
}

FeedPhase phaseOf(const radiation::Feed& feed) {
  // Without a table or an E-plane phase, the phase is empty and phaseAt contributes 0.
  if (!feed.table || feed.table->ePlanePhaseDeg.empty()) return {};
  return {feed.table->thetaDeg, feed.table->ePlanePhaseDeg, feed.table->hPlanePhaseDeg};
}

double feedPower(const radiation::FeedPattern& pattern) {
  // pi * integral of (P_E + P_H) sin(theta) over [0, reach], composite Gauss-Legendre.
  constexpr double NODE[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
  constexpr double WEIGHT[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};
  constexpr int PANELS = 256;
  // There are 256 panels, each sampled at 8 points (4 nodes mirrored about its middle), so 2048
  // pattern evaluations.
  const double reach = pattern.reachRad(), width = reach / PANELS, half = width / 2.0;
  double sum = 0.0;
  for (int panel = 0; panel < PANELS; ++panel) {
    const double middle = (panel + 0.5) * width;
    for (int g = 0; g < 4; ++g) {
      for (double x : {middle - half * NODE[g], middle + half * NODE[g]}) {
        const radiation::PlanePower p = pattern.power(x);
        sum += half * WEIGHT[g] * (p.e + p.h) * std::sin(x);
      }
    }
  }
  // Integrating cos² and sin² over phi each gives pi, hence the factor.
  return std::numbers::pi * sum;
}

}  // namespace physical_optics
