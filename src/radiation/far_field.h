// The far field of a rotationally symmetric aperture: the aperture integral of
// a radiation::ApertureField with the (1 + cos theta)/2 obliquity factor of a
// Huygens source, as three cuts (Ludwig's third definition) and the figures
// an antenna engineer reads off them.
//
// With a0 = (a_E + a_H)/2 and a2 = (a_E - a_H)/2, both times exp(j phase),
// and u = sin theta:
//   I0(u) = int a0 J0(k rho u) rho drho,   I2(u) = int a2 J2(k rho u) rho drho
//   co-polar E-plane ~ I0 - I2, H-plane ~ I0 + I2, cross-polar (45 deg) ~ I2.
// Gains are in dBi: 4 pi times the radiation intensity over the power that
// crosses the aperture, pi int (a_E^2 + a_H^2) rho drho.
//
// The wavelength is in the unit of rho. Double precision throughout: the
// sidelobes sit 20 to 60 dB under the beam, where single precision's seven
// digits would leave too few for the 0.01 dB the figures are quoted to.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "radiation/aperture_field.h"
#include "radiation/stop_check.h"

namespace radiation {

// A gain of exactly nothing (the cross-polar cut of an x-polarised aperture)
// is written at this floor, in dBi, so every figure stays a finite number.
inline constexpr double GAIN_FLOOR_DBI = -200.0;

// The cuts at the angles thetaDeg[i]: gains in dBi.
struct PatternCuts {
  std::vector<double> thetaDeg;
  std::vector<double> ePlaneDbi;   // co-polar, phi = 0
  std::vector<double> hPlaneDbi;   // co-polar, phi = 90 deg
  std::vector<double> cross45Dbi;  // cross-polar, phi = 45 deg
};

// What the patterns say, found on the integral itself (not on the cut grid).
struct PatternFigures {
  double directivityDbi = 0.0;  // peak co-polar gain (on the axis for an in-phase field)
  double taperEfficiency = 0.0;  // directivity over (pi D / lambda)^2, D = 2 rho_max
  double apertureDiameter = 0.0;  // 2 rho_max, in the unit of rho
  std::optional<double> hpbwEDeg, hpbwHDeg;        // full -3 dB width; none if the cut stays above
  std::optional<double> sidelobeEDb, sidelobeHDb;  // first sidelobe over the peak, dB (negative); none without a null
  // The highest level outside the main beam, over the peak, dB: anywhere from
  // the main beam's end (the first minimum past the half-power angle) to 90
  // deg, so a third lobe above a low first one is the one reported. None
  // without a minimum.
  std::optional<double> peakSidelobeEDb, peakSidelobeHDb;
  std::optional<double> peakSidelobeDb() const;  // the higher of both planes (either, when one has none)
  std::optional<double> crossPeakDb;               // cross-polar peak over the co-polar peak; none if no cross-polar field
};

struct FarField {
  PatternCuts cuts;
  PatternFigures figures;
};

// Angles from 0 to 90 degrees at the step (90 itself when the step divides
// it): the grid of the cuts.
std::vector<double> thetaGrid(double thetaStepDeg);

// The largest field whose far field is computed. The quadrature takes eight
// nodes per wavelength of radius and per turn of the phase, the figures'
// search about 12.6 angles per wavelength across, so the work grows as the
// square of the size: at these caps a cut of 90001 angles takes seconds and
// the tables a few megabytes.
inline constexpr double MAX_WAVELENGTHS_ACROSS = 2000.0;
inline constexpr double MAX_PHASE_TURNS = 1000.0;

// Why the far field of a field that checkApertureField accepts is not
// computed at that wavelength (unit of rho): "the aperture is 5e+09
// wavelengths across; ..."; empty when it is computed.
std::string electricalSizeProblem(const ApertureField& field, double wavelength);

// The patterns and figures of a field that radiation::checkApertureField and
// electricalSizeProblem accept, at a wavelength above 0 (unit of rho) and a
// step in (0, 90] degrees. Throws std::invalid_argument otherwise, and
// Stopped when the stop check says so (it is asked every few hundred angles).
FarField farField(const ApertureField& field, double wavelength, double thetaStepDeg,
                  const StopCheck& stopRequested = {});

}  // namespace radiation
