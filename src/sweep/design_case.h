// One design of a sweep or an optimisation is a design request; its figures
// are a table row per feed, from the same run as the design command's, so
// that a point of a sweep and the same options given to `design` agree digit
// for digit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pipeline/design_request.h"

namespace sweep {

using DesignCase = pipeline::DesignRequest;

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

// Designs the lens as the design command does (the same sampling, so the same
// failure where no lens exists) and analyses it for every feed.
std::vector<Row> evaluate(const DesignCase& design);

}  // namespace sweep
