// The chart of a sweep: one figure against the first parameter, one curve
// per value of the other parameters (and per feed), the best point marked;
// drawn by the shared chart library.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chart/chart.h"

namespace sweep {

struct Curve {
  std::string label;         // "eps = 2.1, feed 1"; empty for the only curve
  std::vector<double> x, y;  // y NaN where no lens exists: the curve breaks there
};

struct SweepChart {
  std::string title;
  std::string xLabel, xUnit, yLabel, yUnit;
  std::vector<Curve> curves;
  std::optional<std::pair<double, double>> best;  // the best point, marked
};

// The chart description: axes spanning the finite points (a flat curve gets
// a band around it), the curves, the marker.
chart::Chart sweepChart(const SweepChart& sweep);

// The chart as an SVG document.
std::string sweepChartSvg(const SweepChart& sweep);

}  // namespace sweep
