#include "radiation/aperture_field.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace radiation {

std::string checkApertureField(const ApertureField& field) {
  const std::size_t count = field.rho.size();
  if (count < 2) return "at least 2 radii are expected";
  if (field.amplitudeE.size() != count || field.amplitudeH.size() != count ||
      (!field.phase.empty() && field.phase.size() != count)) {
    return "as many amplitudes and phases as radii are expected";
  }
  bool power = false;
  for (std::size_t i = 0; i < count; ++i) {
    const double rho = field.rho[i], e = field.amplitudeE[i], h = field.amplitudeH[i];
    if (!std::isfinite(rho) || rho < 0.0) return "a radius of 0 or more is expected";
    if (i > 0 && !(rho > field.rho[i - 1])) return "radii rising strictly are expected";
    if (!std::isfinite(e) || !std::isfinite(h) || e < 0.0 || h < 0.0) {
      return "amplitudes of 0 or more are expected";
    }
    if (!field.phase.empty() && !std::isfinite(field.phase[i])) return "finite phases are expected";
    power = power || e > 0.0 || h > 0.0;
  }
  return power ? std::string() : "an aperture field with some power is expected";
}

ApertureField normalisedToPeak(ApertureField field) {
  double peak = 0.0;
  for (std::size_t i = 0; i < field.rho.size(); ++i) peak = std::max({peak, field.amplitudeE[i], field.amplitudeH[i]});
  if (!(peak > 0.0) || !std::isfinite(peak)) return field;
  const int exponent = std::ilogb(peak);
  for (double& a : field.amplitudeE) a = std::ldexp(a, -exponent);
  for (double& a : field.amplitudeH) a = std::ldexp(a, -exponent);
  return field;
}

}  // namespace radiation
