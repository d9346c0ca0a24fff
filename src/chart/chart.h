// A line chart as a plain value, and its SVG writer: the shared chart code of
// the program's pictures (patterns, sweeps, aperture distributions). A chart
// is described once (title, axes with their ranges and units, curves, marked
// levels) and written by svg(); nothing here knows what the curves mean.
#pragma once

#include <string>
#include <vector>

namespace chart {

struct Axis {
  std::string label;  // e.g. "Angle from the axis"
  std::string unit;   // e.g. "deg"; shown as "label (unit)"
  double low = 0.0, high = 1.0;
  double tickStep = 0.0;  // 0: a round step giving about six ticks
};

enum class Dash { Solid, Dashed, Dotted };

// A curve through (x[i], y[i]); a point that is not finite breaks the line.
struct Series {
  std::string name;    // the legend's text; empty: not in the legend
  std::string colour;  // an SVG colour; empty: the palette's next colour
  Dash dash = Dash::Solid;
  std::vector<double> x, y;
};

// A horizontal line across the plot at y, labelled at its left end.
struct Level {
  double y = 0.0;
  std::string label;
};

// A point marked with a ring, labelled beside it (the best point of a sweep).
struct Marker {
  double x = 0.0, y = 0.0;
  std::string label;
};

struct Chart {
  std::string title;
  Axis x, y;
  std::vector<Series> series;
  std::vector<Level> levels;
  std::vector<Marker> markers;
  std::string id = "plot";  // names the plot's clip path: unique on a page that holds several charts
};

// A bar from `from` to `to` on the y axis: from 0 for a figure, floating for
// a step between two levels (a loss in a budget), its value written above it.
struct Bar {
  std::string label;   // under the bar
  double from = 0.0, to = 0.0;
  std::string colour;  // empty: blue rising, red falling
  std::string value;   // written above the bar
};

// Bars side by side over one y axis; the x axis names each bar.
struct BarChart {
  std::string title;
  Axis y;
  std::vector<Bar> bars;
};

// Tick positions from low to high: multiples of the step (or of a round step
// of 1, 2 or 5 times a power of ten giving about `count` ticks).
std::vector<double> ticks(const Axis& axis, int count = 6);

// The chart as a standalone SVG document (text only, well-formed XML), in pixels.
std::string svg(const Chart& chart, double width = 800.0, double height = 500.0);

// The bar chart as a standalone SVG document, in pixels.
std::string svg(const BarChart& chart, double width = 800.0, double height = 400.0);

}  // namespace chart
