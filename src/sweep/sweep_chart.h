// The chart of a sweep: one figure against the first parameter, one curve
// per value of the other parameters (and per feed), the best point marked.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sweep {

struct Curve {
  std::string label;        // "eps = 2.1, feed 1"; empty for the only curve
  std::vector<double> x, y;  // y NaN where no lens exists: the curve breaks there
};

struct SweepChart {
  std::string title;
  std::string xLabel, yLabel;  // column names with their units
  std::vector<Curve> curves;
  std::optional<std::pair<double, double>> best;  // the best point, marked
};

// The chart as an SVG document.
std::string sweepChartSvg(const SweepChart& chart);

}  // namespace sweep
