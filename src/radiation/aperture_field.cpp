/*
 * Checks an aperture field before it is integrated, splits its samples into smooth pieces at its
 * steps, and rescales its amplitudes by an exact power of two. checkApertureField returns the
 * first problem it finds as text, or an empty string when there is none. smoothPieces starts a new
 * index range wherever a radius repeats the one before.
 */
#include "radiation/aperture_field.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace radiation {

std::string checkApertureField(const ApertureField& field) {
  const std::size_t count = field.rho.size();
  if (count < 2) return "at least 2 radii are expected";
  if (field.amplitudeE.size() != count || field.amplitudeH.size() != count ||
      (!field.phase.empty() && field.phase.size() != count) || (!field.phaseH.empty() && field.phaseH.size() != count)) {
    return "as many amplitudes and phases as radii are expected";
  }
  bool power = false;
  for (std::size_t i = 0; i < count; ++i) {
    const double rho = field.rho[i], e = field.amplitudeE[i], h = field.amplitudeH[i];
    if (!std::isfinite(rho) || rho < 0.0) return "a radius of 0 or more is expected";
    // A step needs two samples on each side, hence i >= 2 and i + 2 <= count, and no third copy of
    // the radius. Rho {0, 1, 1, 2} passes with its step at i = 2, while {0, 1, 1} and {0, 1, 1, 1,
    // 2} fail.
    const bool step = i > 0 && rho == field.rho[i - 1];
    if (i > 0 && !(rho > field.rho[i - 1]) && !step) return "radii rising strictly are expected";
    if (step && (i < 2 || i + 2 > count || field.rho[i - 2] == rho || field.rho[i + 1] == rho)) {
      return "two radii or more on each side of a step (a radius written twice) are expected";
    }
    if (!std::isfinite(e) || !std::isfinite(h) || e < 0.0 || h < 0.0) {
      return "amplitudes of 0 or more are expected";
    }
    if ((!field.phase.empty() && !std::isfinite(field.phase[i])) ||
        (!field.phaseH.empty() && !std::isfinite(field.phaseH[i]))) {
      return "finite phases are expected";
    }
    // A single nonzero amplitude anywhere is enough.
    power = power || e > 0.0 || h > 0.0;
  }
  return power ? std::string() : "an aperture field with some power is expected";
}

std::vector<FieldPiece> smoothPieces(const std::vector<double>& rho) {
  std::vector<FieldPiece> pieces;
  std::size_t first = 0;
  for (std::size_t i = 1; i < rho.size(); ++i) {
    // Rho {0, 1, 1, 2} gives the pieces [0, 1] and [2, 3], and an empty rho gives none.
    if (rho[i] != rho[i - 1]) continue;
    pieces.push_back({first, i - 1});
    first = i;
  }
  if (!rho.empty()) pieces.push_back({first, rho.size() - 1});
  return pieces;
}

ApertureField normalisedToPeak(ApertureField field) {
  double peak = 0.0;
  for (std::size_t i = 0; i < field.rho.size(); ++i) peak = std::max({peak, field.amplitudeE[i], field.amplitudeH[i]});
  if (!(peak > 0.0) || !std::isfinite(peak)) return field;
  // ilogb puts the peak in [2^e, 2^(e+1)), so scaling by 2^-e only shifts exponents: a peak of 12
  // has e = 3 and becomes 1.5.
  const int exponent = std::ilogb(peak);
  for (double& a : field.amplitudeE) a = std::ldexp(a, -exponent);
  for (double& a : field.amplitudeH) a = std::ldexp(a, -exponent);
  return field;
}

}  // namespace radiation
