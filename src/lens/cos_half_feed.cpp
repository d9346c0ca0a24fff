/*
 * Solves cos^n(beamwidth/4) = 10^(-|level|/10) for n, converting the beamwidth from degrees to
 * radians.
 */
#include "lens/cos_half_feed.h"

#include <cmath>
#include <numbers>

namespace lens {

double feedExponent(double beamwidth, double level) {
  if (beamwidth <= 0.0) return 0.0;
  constexpr double DEGREE = std::numbers::pi / 180.0;
  return -std::fabs(level) / (10.0 * std::log10(std::cos(beamwidth * DEGREE / 4.0)));
}

}  // namespace lens
