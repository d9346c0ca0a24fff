// The figures an engineer reads off a far-field pattern that need not be
// rotationally symmetric: the beam's peak direction, the half-power widths
// in the two principal planes through the peak, the first sidelobe in each,
// the peak sidelobe (the highest lobe outside the main beam, wherever it
// lies), and the cross-polar peak. Numbers in, values out.
//
// The principal planes through a peak p are the great circles through p
// towards e1 = x - (x.p) p (the E-plane of the x-polarised feed) and towards
// p x e1 (the H-plane); for a peak on the axis these are phi = 0 and 90 deg.
// The main beam on a grid is every cell reached from the peak's cell through
// neighbours that never rise, so it ends at the nulls around the beam; the
// peak sidelobe is the highest cell outside it, refined to its local maximum.
#pragma once

#include <functional>
#include <optional>

#include "physical_optics/po_far_field.h"
#include "physical_optics/vectors.h"

namespace physical_optics {

// The pattern at a unit direction.
using PatternAt = std::function<FarFieldValue(Vec3 direction)>;

struct PatternFigures {
  double peakThetaDeg = 0.0, peakPhiDeg = 0.0;
  double peakDbi = 0.0;                                // co-polar directivity at the peak
  std::optional<double> hpbwEDeg, hpbwHDeg;            // none if the cut stays above half power
  std::optional<double> firstSidelobeEDb, firstSidelobeHDb;  // over the peak, dB; none without a null
  std::optional<double> peakSidelobeDb;                // over the peak, dB; none if nothing lies outside the beam
  double peakSidelobeThetaDeg = 0.0, peakSidelobePhiDeg = 0.0;
  std::optional<double> crossPeakDb;                   // highest cross-polar over the co-polar peak, dB
};

// The figures of a pattern computed on `grid` (theta rows rising, phi columns
// rising; a row at theta 0 is one point, a phi span of 360 deg wraps round),
// refined and cut with `at`; the cuts are sampled every `cutStepDeg` out to
// 90 deg from the peak at most.
PatternFigures patternFigures(const PatternGrid& grid, const PatternAt& at, double cutStepDeg);

// The same for a computed far field: the cuts' step a tenth of lambda / D.
PatternFigures patternFigures(const PatternGrid& grid, const PoFarField& field);

// theta and phi (degrees, phi in [0, 360)) of a unit direction.
void anglesOf(Vec3 direction, double& thetaDeg, double& phiDeg);

}  // namespace physical_optics
