/*
 * Turns a sweep into a chart description: every finite point widens the x and y spans, each curve
 * becomes a solid series, and the best point, if any, becomes a marker labelled with its value.
 * The spans then become axes, the y axis with five percent room at each end.
 */
#include "sweep/sweep_chart.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace sweep {
namespace {

struct Span {
  double low = std::numeric_limits<double>::infinity(), high = -std::numeric_limits<double>::infinity();

  void add(double v) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // A range with room: nothing drawn gives 0..1, one value a band around it.
  chart::Axis axis(const std::string& label, const std::string& unit, double margin) const {
    double a = low, b = high;
    if (!std::isfinite(a)) a = 0.0, b = 1.0;
    const double width = b - a;
    // A span narrower than a trillionth of its size counts as one value: a flat curve at 20 gets a
    // pad of 0.05 * max(1, 20) = 1, so 19..21.
    if (width <= 1e-12 * std::max(1.0, std::fabs(b))) {
      const double pad = 0.05 * std::max(1.0, std::fabs(b));
      a -= pad;
      b += pad;
    } else {
      a -= margin * width;
      b += margin * width;
    }
    return chart::Axis{label, unit, a, b, 0.0};
  }
};

// Units as an engineer writes them on an axis (the column names keep lower case).
std::string shown(const std::string& unit) {
  if (unit == "db") return "dB";
  if (unit == "dbi") return "dBi";
  if (unit == "ghz") return "GHz";
  return unit;
}

std::string label(double value) {
  return fmt::format("{:.6g}", value);
}

}  // namespace

chart::Chart sweepChart(const SweepChart& sweep) {
  Span x, y;
  chart::Chart c;
  c.title = sweep.title;
  for (const auto& curve : sweep.curves) {
    for (std::size_t i = 0; i < curve.x.size(); ++i) {
      // Non-finite values are kept out of the spans but stay in the series, where they break the
      // curve.
      if (!std::isfinite(curve.y[i])) continue;
      x.add(curve.x[i]);
      y.add(curve.y[i]);
    }
    c.series.push_back(chart::Series{curve.label, "", chart::Dash::Solid, curve.x, curve.y});
  }
  c.x = x.axis(sweep.xLabel, shown(sweep.xUnit), 0.0);
  c.y = y.axis(sweep.yLabel, shown(sweep.yUnit), 0.05);
  if (sweep.best) c.markers.push_back({sweep.best->first, sweep.best->second, "best " + label(sweep.best->second)});
  return c;
}

std::string sweepChartSvg(const SweepChart& sweep) { return chart::svg(sweepChart(sweep)); }

}  // namespace sweep
