#include "sweep/sweep_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace sweep {
namespace {

constexpr double WIDTH = 800, HEIGHT = 500, LEFT = 80, RIGHT = 220, TOP = 50, BOTTOM = 60;
constexpr const char* COLOURS[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                   "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

struct Range {
  double low = std::numeric_limits<double>::infinity(), high = -std::numeric_limits<double>::infinity();
  void add(double v) {
    if (!std::isfinite(v)) return;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  void settle() {
    if (!std::isfinite(low)) low = 0.0, high = 1.0;
    if (high - low <= 1e-12 * std::max(1.0, std::fabs(high))) {
      const double pad = std::max(1.0, std::fabs(high)) * 0.05;
      low -= pad;
      high += pad;
    }
  }
};

// A tick step of 1, 2 or 5 times a power of ten giving about five ticks.
double tickStep(const Range& range) {
  const double raw = (range.high - range.low) / 5.0;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10.0 * power;
}

}  // namespace

std::string sweepChartSvg(const SweepChart& chart) {
  Range x, y;
  for (const auto& curve : chart.curves) {
    for (std::size_t i = 0; i < curve.x.size(); ++i) {
      if (!std::isfinite(curve.y[i])) continue;
      x.add(curve.x[i]);
      y.add(curve.y[i]);
    }
  }
  x.settle();
  y.settle();
  const double plotWidth = WIDTH - LEFT - RIGHT, plotHeight = HEIGHT - TOP - BOTTOM;
  const auto px = [&](double v) { return LEFT + (v - x.low) / (x.high - x.low) * plotWidth; };
  const auto py = [&](double v) { return TOP + (y.high - v) / (y.high - y.low) * plotHeight; };

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    number(WIDTH) + "\" height=\"" + number(HEIGHT) + "\" viewBox=\"0 0 " + number(WIDTH) + " " +
                    number(HEIGHT) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<text x=\"" + number(LEFT + plotWidth / 2) + "\" y=\"25\" text-anchor=\"middle\" font-size=\"15\">" +
         escaped(chart.title) + "</text>\n";
  svg += "<rect x=\"" + number(LEFT) + "\" y=\"" + number(TOP) + "\" width=\"" + number(plotWidth) +
         "\" height=\"" + number(plotHeight) + "\" fill=\"none\" stroke=\"black\"/>\n";
  for (const bool horizontal : {true, false}) {
    const Range& range = horizontal ? x : y;
    const double step = tickStep(range);
    for (double t = std::ceil(range.low / step) * step; t <= range.high + step * 1e-9; t += step) {
      const double tick = std::fabs(t) < step * 1e-9 ? 0.0 : t;
      if (horizontal) {
        svg += "<line x1=\"" + number(px(tick)) + "\" y1=\"" + number(TOP + plotHeight) + "\" x2=\"" +
               number(px(tick)) + "\" y2=\"" + number(TOP) + "\" stroke=\"#ddd\"/>\n";
        svg += "<text x=\"" + number(px(tick)) + "\" y=\"" + number(TOP + plotHeight + 18) +
               "\" text-anchor=\"middle\">" + number(tick) + "</text>\n";
      } else {
        svg += "<line x1=\"" + number(LEFT) + "\" y1=\"" + number(py(tick)) + "\" x2=\"" +
               number(LEFT + plotWidth) + "\" y2=\"" + number(py(tick)) + "\" stroke=\"#ddd\"/>\n";
        svg += "<text x=\"" + number(LEFT - 6) + "\" y=\"" + number(py(tick) + 4) + "\" text-anchor=\"end\">" +
               number(tick) + "</text>\n";
      }
    }
  }
  svg += "<text x=\"" + number(LEFT + plotWidth / 2) + "\" y=\"" + number(HEIGHT - 15) +
         "\" text-anchor=\"middle\">" + escaped(chart.xLabel) + "</text>\n";
  svg += "<text x=\"20\" y=\"" + number(TOP + plotHeight / 2) + "\" text-anchor=\"middle\" transform=\"rotate(-90 20 " +
         number(TOP + plotHeight / 2) + ")\">" + escaped(chart.yLabel) + "</text>\n";
  for (std::size_t c = 0; c < chart.curves.size(); ++c) {
    const auto& curve = chart.curves[c];
    const std::string colour = COLOURS[c % std::size(COLOURS)];
    std::string path;
    bool pen = false;
    for (std::size_t i = 0; i < curve.x.size(); ++i) {
      if (!std::isfinite(curve.y[i])) {
        pen = false;
        continue;
      }
      path += (pen ? " L" : " M") + number(px(curve.x[i])) + " " + number(py(curve.y[i]));
      pen = true;
    }
    if (!path.empty()) {
      svg += "<path d=\"" + path.substr(1) + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"1.5\"/>\n";
    }
    if (!curve.label.empty() && c < 20) {
      const double ly = TOP + 10 + 18 * static_cast<double>(c);
      const double lx = LEFT + plotWidth + 15;
      svg += "<line x1=\"" + number(lx) + "\" y1=\"" + number(ly) + "\" x2=\"" + number(lx + 25) + "\" y2=\"" +
             number(ly) + "\" stroke=\"" + colour + "\" stroke-width=\"1.5\"/>\n";
      svg += "<text x=\"" + number(lx + 30) + "\" y=\"" + number(ly + 4) + "\">" + escaped(curve.label) + "</text>\n";
    }
  }
  if (chart.best) {
    const double bx = px(chart.best->first), by = py(chart.best->second);
    svg += "<circle cx=\"" + number(bx) + "\" cy=\"" + number(by) + "\" r=\"5\" fill=\"none\" stroke=\"black\" "
           "stroke-width=\"2\"/>\n<text x=\"" + number(bx + 8) + "\" y=\"" + number(by - 8) + "\">best " +
           number(chart.best->second) + "</text>\n";
  }
  return svg + "</svg>\n";
}

}  // namespace sweep
