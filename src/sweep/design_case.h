// One design of a sweep or an optimisation, as numbers: the lens, its
// sampling, the feeds and the frequency; and its figures as a table row per
// feed, computed by the same library calls as the design command, so that a
// point of a sweep and the same options given to `design` agree digit for
// digit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lens/dimensions.h"
#include "lens/lens_synthesis.h"
#include "radiation/analysis.h"

namespace sweep {

struct DesignCase {
  lens::DimensionGoals lens;   // the shape and the dimensions asked for
  std::optional<double> step;  // radial step of the samples, or
  int64_t samples = 0;         // their number, when no step is given
  std::optional<double> density;     // g/cm^3, with the unit: the mass
  double centimetresPerUnit = 0.0;
  radiation::AnalysisRequest analysis;  // the feeds, frequency, unit, losses and matching
  // With a step (degrees), each feed's far field too: beamwidths, first
  // sidelobes and the cross-polar peak (needs a frequency and a unit).
  std::optional<double> patternStepDeg;
};

// A column of figures: its key and its unit ("center_thickness", "mm"); the
// table's header joins them with an underscore.
struct Column {
  std::string key;
  std::string unit;

  std::string header() const { return unit.empty() ? key : key + "_" + unit; }
};

// One row per feed (one row when there is none): "ok" or the reason no lens
// or budget exists, and the figures in the order of the columns (NaN where a
// figure does not exist).
struct Row {
  std::string status;
  std::vector<double> figures;

  bool ok() const { return status == "ok"; }
};

// The columns the design's rows carry; lengthUnit names the design's unit
// (empty without one).
std::vector<Column> designColumns(const DesignCase& design, const std::string& lengthUnit);

// The samples the design has for a given face of that radius: with a step
// the least count whose spacing is at most the step, else the given number.
int64_t sampleCount(const DesignCase& design, double radius);

// Designs the lens as the design command does (the same sampling, so the same
// failure where no lens exists) and analyses it for every feed.
std::vector<Row> evaluate(const DesignCase& design);

}  // namespace sweep
