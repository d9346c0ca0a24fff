// The field over the circular aperture of a rotationally symmetric antenna fed
// by a source polarised along x, handed from the lens analysis (or a file) to
// the far-field integral.
//
// On the aperture plane, at radius rho and azimuth phi:
//   E(rho, phi) = a_E(rho) cos(phi) rho_hat - a_H(rho) sin(phi) phi_hat
// with a_E times exp(j phase(rho)) and a_H times exp(j phaseH(rho)) (phaseH
// the same as phase when it is left empty): a_E is the radial component, seen
// along the E-plane (phi = 0), a_H the azimuthal component, seen along the
// H-plane (phi = 90 deg). Equal a_E and a_H give a purely x-polarised
// aperture; their difference is what radiates the cross-polar lobe in the 45
// degree plane.
//
// A radius written twice in a row is a step: the field just inside it, then
// just outside (a feed whose pattern ends inside the lens). The integrals
// treat each side as its own smooth piece, so the step costs no accuracy.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace radiation {

struct ApertureField {
  std::vector<double> rho;         // radius, rising strictly from 0 (or above) to the rim, in length units
  std::vector<double> amplitudeE;  // a_E, field amplitude (not power), any common scale
  std::vector<double> amplitudeH;  // a_H, same scale
  std::vector<double> phase;       // radians; empty for a uniform phase
  std::vector<double> phaseH;      // radians, of a_H; empty: the same as phase
};

// The smooth pieces of a field between its steps: [first, last] sample indices.
struct FieldPiece {
  std::size_t first = 0, last = 0;
};
std::vector<FieldPiece> smoothPieces(const std::vector<double>& rho);

// Why a field cannot be integrated, or empty: fewer than 2 points, sizes that
// differ, a radius that is negative, not finite or not rising (a radius
// written twice is a step; each piece between steps needs 2 radii), an amplitude
// that is negative or not finite, or no power at all.
std::string checkApertureField(const ApertureField& field);

// The field with both amplitudes scaled by the power of two that brings the
// strongest into [1, 2): exact, so every figure of the field is unchanged,
// and squares and sums of amplitudes from 1e-300 to 1e300 stay finite.
ApertureField normalisedToPeak(ApertureField field);

}  // namespace radiation
