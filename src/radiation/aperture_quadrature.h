// The aperture integrals I0(u) and I2(u) of a field (see far_field.h) by
// Gauss-Legendre panels. The field is resampled once, by the not-a-knot cubic
// spline through its samples, onto panels no wider than one period of the
// Bessel functions' oscillation at u = 1 (a wavelength) and no wider than a
// turn of the field's own phase, eight nodes each, each smooth piece between
// the field's steps on panels and a spline of its own; every u then costs one
// table look-up of J0 and J2 per node. Eight nodes over one period integrate
// the oscillation to about 1e-6 of the beam's amplitude (the rule is exact
// for polynomials of degree 15).
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "radiation/aperture_field.h"
#include "radiation/bessel_table.h"

namespace radiation {

struct ApertureIntegrals {
  std::complex<double> i0, i2;
};

class ApertureQuadrature {
 public:
  // The field must pass checkApertureField; the wavelength is in its unit.
  ApertureQuadrature(const ApertureField& field, double wavelength);

  // I0 and I2 at u = sin theta, 0 <= u <= 1.
  ApertureIntegrals at(double u) const;

  // int |E|^2 dA over the aperture: pi int (a_E^2 + a_H^2) rho drho.
  double power() const { return power_; }
  double wavenumber() const { return wavenumber_; }
  std::size_t nodeCount() const { return rho_.size(); }

  static constexpr int NODES_PER_PANEL = 8;
  static constexpr int MIN_PANELS = 16;

 private:
  double wavenumber_ = 0.0, power_ = 0.0;
  std::vector<double> rho_;
  // Gauss-Legendre weight times rho times the field: a0 e^{j phase} and a2 e^{j phase}.
  std::vector<double> w0Re_, w0Im_, w2Re_, w2Im_;
  BesselTable bessel_;
};

// Total turning of the phase (radians) over the samples, each step taken the
// short way round.
double phaseTurning(const std::vector<double>& phase);

// The slopes at the samples of the not-a-knot cubic spline through (x, y)
// (a line through 2 points, a parabola through 3); x rising strictly.
std::vector<double> splineSlopes(const std::vector<double>& x, const std::vector<double>& y);

// The Gauss-Legendre nodes (rising) and weights on [-1, 1].
struct GaussRule {
  std::vector<double> nodes, weights;
};
GaussRule gaussLegendre(int count);

}  // namespace radiation
