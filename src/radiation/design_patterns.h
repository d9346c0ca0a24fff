// The far field of every feed of a lens analysis: the transmitted aperture
// field of radiation::analyse through radiation::farField, on a field sampling
// doubled until no figure moves by more than 0.01 dB or 0.001 deg.
#pragma once

#include <vector>

#include "lens/lens_synthesis.h"
#include "radiation/analysis.h"
#include "radiation/far_field.h"

namespace radiation {

struct DesignPatterns {
  std::vector<FarField> feeds;  // in the order of the request's feeds
  int64_t fieldSamples = 0;     // radii of the field the patterns come from
  bool converged = false;
};

// The request needs a frequency and a unit; wavelength in design units.
// Throws std::invalid_argument where farField does (a step outside (0, 90]).
DesignPatterns designPatterns(const lens::LensRequest& lens, AnalysisRequest request, double thetaStepDeg);

// Free-space wavelength in the design's unit for the request's frequency and unit.
double wavelengthInUnits(const AnalysisRequest& request);

}  // namespace radiation
