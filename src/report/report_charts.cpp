#include "report/report_charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace report {
namespace {

// Provisional drawing until the shared chart module is merged.
constexpr double WIDTH = 720, HEIGHT = 360, LEFT = 70, RIGHT = 20, TOP = 20, BOTTOM = 52;

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

std::string tickText(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", std::abs(v) < 1e-12 ? 0.0 : v);
  return b;
}

double niceStep(double span, int ticks) {
  const double raw = span / ticks;
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (double f : {1.0, 2.0, 5.0, 10.0}) {
    if (f * decade >= raw) return f * decade;
  }
  return 10.0 * decade;
}

struct Axes {
  double x0, x1, y0, y1;
  double px(double x) const { return LEFT + (x - x0) / (x1 - x0) * (WIDTH - LEFT - RIGHT); }
  double py(double y) const { return HEIGHT - BOTTOM - (y - y0) / (y1 - y0) * (HEIGHT - TOP - BOTTOM); }
};

std::string open(const std::string& title) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
         num(WIDTH) + " " + num(HEIGHT) + "\" width=\"" + num(WIDTH) + "\" height=\"" + num(HEIGHT) +
         "\" font-family=\"sans-serif\" font-size=\"13\">\n<title>" + title + "</title>\n<rect width=\"" + num(WIDTH) +
         "\" height=\"" + num(HEIGHT) + "\" fill=\"#fff\"/>\n";
}

std::string frame(const Axes& a, const std::string& xLabel, const std::string& yLabel, double xStep, double yStep) {
  std::string out = "<g class=\"axes\">\n";
  out += "<rect x=\"" + num(LEFT) + "\" y=\"" + num(TOP) + "\" width=\"" + num(WIDTH - LEFT - RIGHT) + "\" height=\"" +
         num(HEIGHT - TOP - BOTTOM) + "\" fill=\"none\" stroke=\"#444\"/>\n";
  for (double x = std::ceil(a.x0 / xStep) * xStep; x <= a.x1 + 1e-9 * xStep; x += xStep) {
    out += "<line x1=\"" + num(a.px(x)) + "\" y1=\"" + num(HEIGHT - BOTTOM) + "\" x2=\"" + num(a.px(x)) + "\" y2=\"" +
           num(TOP) + "\" stroke=\"#e5e5e5\"/>\n";
    out += "<text x=\"" + num(a.px(x)) + "\" y=\"" + num(HEIGHT - BOTTOM + 16) + "\" text-anchor=\"middle\">" +
           tickText(x) + "</text>\n";
  }
  for (double y = std::ceil(a.y0 / yStep) * yStep; y <= a.y1 + 1e-9 * yStep; y += yStep) {
    out += "<line x1=\"" + num(LEFT) + "\" y1=\"" + num(a.py(y)) + "\" x2=\"" + num(WIDTH - RIGHT) + "\" y2=\"" +
           num(a.py(y)) + "\" stroke=\"#e5e5e5\"/>\n";
    out += "<text x=\"" + num(LEFT - 6) + "\" y=\"" + num(a.py(y) + 4) + "\" text-anchor=\"end\">" + tickText(y) +
           "</text>\n";
  }
  out += "<text x=\"" + num((LEFT + WIDTH - RIGHT) / 2) + "\" y=\"" + num(HEIGHT - 12) + "\" text-anchor=\"middle\">" +
         xLabel + "</text>\n";
  out += "<text transform=\"rotate(-90 18 " + num((TOP + HEIGHT - BOTTOM) / 2) + ")\" x=\"18\" y=\"" +
         num((TOP + HEIGHT - BOTTOM) / 2) + "\" text-anchor=\"middle\">" + yLabel + "</text>\n</g>\n";
  return out;
}

std::string curve(const Axes& a, const std::vector<double>& x, const std::vector<double>& y, const char* colour,
                  const char* dash) {
  std::string out = "<polyline fill=\"none\" stroke=\"" + std::string(colour) + "\" stroke-width=\"1.6\"";
  if (*dash) out += std::string(" stroke-dasharray=\"") + dash + "\"";
  out += " points=\"";
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
    const double v = std::clamp(y[i], a.y0, a.y1);
    out += num(a.px(x[i])) + "," + num(a.py(v)) + " ";
  }
  out += "\"/>\n";
  return out;
}

std::string legend(const std::vector<std::pair<std::string, const char*>>& entries) {
  std::string out = "<g class=\"legend\">\n";
  double y = TOP + 16;
  for (const auto& [label, colour] : entries) {
    const double x = WIDTH - RIGHT - 170;
    out += "<line x1=\"" + num(x) + "\" y1=\"" + num(y - 4) + "\" x2=\"" + num(x + 24) + "\" y2=\"" + num(y - 4) +
           "\" stroke=\"" + colour + "\" stroke-width=\"2\"/>\n";
    out += "<text x=\"" + num(x + 30) + "\" y=\"" + num(y) + "\">" + label + "</text>\n";
    y += 18;
  }
  return out + "</g>\n";
}

}  // namespace

std::string apertureChart(const FeedReport& feed, const std::string& unit) {
  double low = 0.0;
  for (double v : feed.aperturePowerDb) {
    if (std::isfinite(v)) low = std::min(low, v);
  }
  low = std::max(low, -60.0);
  const double yStep = niceStep(-low, 6);
  Axes a{0.0, feed.apertureRadius.back(), std::floor(low / yStep) * yStep - (low == 0.0 ? yStep : 0.0), 0.0};
  std::string out = open("Aperture distribution");
  out += frame(a, "radius (" + (unit.empty() ? std::string("design unit") : unit) + ")", "relative power (dB)",
               niceStep(a.x1, 8), yStep);
  out += curve(a, feed.apertureRadius, feed.aperturePowerDb, "#1f77b4", "");
  if (!feed.aperturePowerHDb.empty()) out += curve(a, feed.apertureRadius, feed.aperturePowerHDb, "#d62728", "6 3");
  out += legend({{"E-plane", "#1f77b4"}, {"H-plane", "#d62728"}});
  return out + "</svg>\n";
}

std::string patternChart(const FeedReport& feed) {
  const Patterns& p = *feed.patterns;
  double peak = -std::numeric_limits<double>::infinity();
  for (double v : p.ePlaneDbi) peak = std::max(peak, v);
  for (double v : p.hPlaneDbi) peak = std::max(peak, v);
  const double top = std::ceil(peak / 10.0) * 10.0;
  Axes a{0.0, 90.0, top - 60.0, top};
  std::string out = open("Far-field patterns");
  out += frame(a, "angle from the axis (deg)", "gain (dBi)", 10.0, 10.0);
  out += curve(a, p.thetaDeg, p.ePlaneDbi, "#1f77b4", "");
  out += curve(a, p.thetaDeg, p.hPlaneDbi, "#d62728", "6 3");
  out += curve(a, p.thetaDeg, p.cross45Dbi, "#2ca02c", "2 2");
  out += "<line x1=\"" + num(LEFT) + "\" y1=\"" + num(a.py(peak - 3)) + "\" x2=\"" + num(WIDTH - RIGHT) + "\" y2=\"" +
         num(a.py(peak - 3)) + "\" stroke=\"#777\" stroke-dasharray=\"4 4\"/>\n";
  out += legend({{"E-plane", "#1f77b4"}, {"H-plane", "#d62728"}, {"cross-polar 45\u00b0", "#2ca02c"}, {"\u22123 dB", "#777"}});
  return out + "</svg>\n";
}

std::string budgetChart(const FeedReport& feed) {
  std::vector<std::pair<std::string, std::pair<double, double>>> bars;  // label, from, to
  double level = feed.directivityDbi.value_or(0.0);
  if (feed.directivityDbi) bars.push_back({"directivity", {0.0, level}});
  for (const BudgetTerm& t : feed.budget) {
    if (!t.db || t.key.ends_with("total") || (feed.directivityDbi && t.key.ends_with("taper"))) continue;
    bars.push_back({t.label, {level, level + *t.db}});
    if (feed.directivityDbi) level += *t.db;
  }
  if (feed.gainDbi) bars.push_back({"realised gain", {0.0, *feed.gainDbi}});
  double low = 0.0, high = 0.0;
  for (const auto& b : bars) {
    low = std::min({low, b.second.first, b.second.second});
    high = std::max({high, b.second.first, b.second.second});
  }
  if (high - low < 1e-9) low = -1.0;
  const double step = niceStep(high - low, 6);
  Axes a{0.0, static_cast<double>(bars.size()), std::floor(low / step) * step, std::ceil(high / step) * step};
  if (a.y1 <= a.y0) a.y1 = a.y0 + step;
  std::string out = open("Gain budget");
  out += frame(a, "", "dB", 1e9, step);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const auto [from, to] = bars[i].second;
    const double x = a.px(i + 0.2), w = a.px(i + 0.8) - x;
    const double y = a.py(std::max(from, to)), h = std::abs(a.py(from) - a.py(to));
    out += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" + num(std::max(h, 1.0)) +
           "\" fill=\"" + (to >= from ? "#1f77b4" : "#d62728") + "\"/>\n";
    out += "<text x=\"" + num(x + w / 2) + "\" y=\"" + num(HEIGHT - BOTTOM + 16) + "\" text-anchor=\"middle\">" +
           bars[i].first + "</text>\n";
    out += "<text x=\"" + num(x + w / 2) + "\" y=\"" + num(y - 4) + "\" text-anchor=\"middle\">" + num(to - from) +
           "</text>\n";
  }
  return out + "</svg>\n";
}

}  // namespace report
