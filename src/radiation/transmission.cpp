#include "radiation/transmission.h"

#include <cmath>
#include <algorithm>
#include <complex>
#include <numbers>

namespace radiation {
namespace {

// The cosine in the medium of index nb of a ray at cosine ca in index na
// (Snell's law), or a negative value when the ray cannot enter it.
double refractedCosine(double na, double nb, double ca) {
  const double sine = na / nb * std::sqrt(std::max(0.0, 1.0 - ca * ca));
  return sine >= 1.0 ? -1.0 : std::sqrt(1.0 - sine * sine);
}

// Tilted admittances of a medium for a ray at cosine c: n cos for the field
// across the plane of incidence, n / cos for the field in it. A face reflects
// (y1 - y2) / (y1 + y2) of the amplitude.
struct Admittance {
  double te, tm;
};
Admittance admittance(double n, double c) { return {n * c, n / c}; }

double reflected(double y1, double y2) { return (y1 - y2) / (y1 + y2); }

// |r|^2 of a layer between faces reflecting r12 and r23, phase thickness delta.
double layerReflectance(double r12, double r23, double delta) {
  const std::complex<double> turn = std::polar(1.0, -2.0 * delta);
  return std::norm((r12 + r23 * turn) / (1.0 + r12 * r23 * turn));
}

}  // namespace

double criticalSine(double n1, double n2) { return n1 > n2 ? n2 / n1 : 2.0; }

PolarisedTransmission fresnelTransmission(double n1, double n2, double cosIncidence) {
  if (!(cosIncidence > 0.0)) return {};  // grazing: everything reflected
  const double c2 = refractedCosine(n1, n2, cosIncidence);
  if (c2 < 0.0) return {};
  const Admittance y1 = admittance(n1, cosIncidence), y2 = admittance(n2, c2);
  const double rTe = reflected(y1.te, y2.te), rTm = reflected(y1.tm, y2.tm);
  return {1.0 - rTe * rTe, 1.0 - rTm * rTm};
}

PolarisedTransmission matchedTransmission(double n1, double n2, double cosIncidence) {
  if (!(cosIncidence > 0.0)) return {};
  const double nLayer = std::sqrt(n1 * n2);
  const double cLayer = refractedCosine(n1, nLayer, cosIncidence);
  const double c2 = refractedCosine(n1, n2, cosIncidence);
  if (c2 < 0.0 || cLayer < 0.0) return {};
  const Admittance y1 = admittance(n1, cosIncidence), ym = admittance(nLayer, cLayer), y2 = admittance(n2, c2);
  const double delta = std::numbers::pi / 2.0 * cLayer;
  return {1.0 - layerReflectance(reflected(y1.te, ym.te), reflected(ym.te, y2.te), delta),
          1.0 - layerReflectance(reflected(y1.tm, ym.tm), reflected(ym.tm, y2.tm), delta)};
}

double dielectricKeep(double n, double lossTangent, double path, double wavelength) {
  return std::exp(-2.0 * std::numbers::pi * n * lossTangent * path / wavelength);
}

}  // namespace radiation
