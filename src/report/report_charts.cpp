#include "report/report_charts.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace report {
namespace {

// The aperture chart shows 40 dB under the strongest power, or down to the
// weakest power shown, rounded to 10 dB, if that is less.
constexpr double APERTURE_RANGE_DB = 40.0;

std::string decibels(double value) {
  return fmt::format("{:.2f}", value);
}

double lowestFinite(const std::vector<double>& values, double floor) {
  double low = 0.0;
  for (double v : values) {
    if (std::isfinite(v)) low = std::min(low, v);
  }
  return std::max(low, floor);
}

// The short name of a budget term under its bar.
std::string barLabel(const BudgetTerm& term) {
  const auto slash = term.key.rfind('/');
  return slash == std::string::npos ? term.label : term.key.substr(slash + 1);
}

// The first local minimum of a cut falling from its value at the first angle
// (the first null), as its index; none where it never rises again.
std::optional<std::size_t> firstNull(const std::vector<double>& y) {
  for (std::size_t i = 1; i + 1 < y.size(); ++i) {
    if (std::isfinite(y[i]) && y[i] <= y[i - 1] && y[i] < y[i + 1]) return i;
  }
  return std::nullopt;
}

// 1, 2 or 5 times a power of ten, at least x.
double roundUp(double x) {
  const double decade = std::pow(10.0, std::floor(std::log10(x)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * decade >= x * (1.0 - 1e-12)) return m * decade;
  }
  return 10.0 * decade;
}

// The highest level of a curve within angles [low, high].
double highestWithin(const chart::Series& s, double low, double high) {
  double top = -INFINITY;
  for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
    if (s.x[i] >= low && s.x[i] <= high && std::isfinite(s.y[i])) top = std::max(top, s.y[i]);
  }
  return top;
}

// The first sidelobe's peak of a cut: its first local maximum beyond the
// angle of the first null; none within the angles shown.
double firstSidelobe(const chart::Series& s, double null, double high) {
  for (std::size_t i = 1; i + 1 < s.x.size() && i + 1 < s.y.size(); ++i) {
    if (s.x[i] <= null || s.x[i] > high) continue;
    if (s.y[i] >= s.y[i - 1] && s.y[i] > s.y[i + 1]) return s.y[i];
  }
  return INFINITY;
}

}  // namespace

chart::Chart beamChart(chart::Chart c) {
  c.title = "Far-field directivity patterns (no losses)";
  c.y.label = "Directivity";
  // The co-polar cuts are drawn solid and dashed, the cross-polar cut dotted.
  double nullAngle = 0.0;
  for (const chart::Series& s : c.series) {
    if (s.dash == chart::Dash::Dotted) continue;
    const auto null = firstNull(s.y);
    if (!null || *null >= s.x.size()) return c;
    nullAngle = std::max(nullAngle, s.x[*null]);
  }
  if (!(nullAngle > 0.0)) return c;
  c.x.low = 0.0;
  c.x.high = std::min(90.0, roundUp(3.0 * nullAngle));
  c.x.tickStep = 0.0;
  double peak = -INFINITY;
  for (const chart::Series& s : c.series) peak = std::max(peak, highestWithin(s, 0.0, c.x.high));
  if (!std::isfinite(peak)) return c;
  // The weakest first sidelobe, and the cross-polar peak unless it is 80 dB down or more.
  double lowest = INFINITY;
  for (const chart::Series& s : c.series) {
    const bool cross = s.dash == chart::Dash::Dotted;
    const double level = cross ? highestWithin(s, 0.0, c.x.high) : firstSidelobe(s, nullAngle, c.x.high);
    if (!cross || level > peak - 80.0) lowest = std::min(lowest, level);
  }
  if (!std::isfinite(lowest)) lowest = peak - 30.0;
  c.y.high = 5.0 * std::ceil(peak / 5.0 + 1e-9);
  c.y.low = 10.0 * std::floor((lowest - 5.0) / 10.0);
  c.y.low = std::clamp(c.y.low, c.y.high - 80.0, c.y.high - 20.0);
  c.y.tickStep = c.y.high - c.y.low > 30.0 ? 10.0 : 5.0;
  return c;
}

chart::Chart apertureChart(const FeedReport& feed, const std::string& unit) {
  chart::Chart c;
  c.title = "Aperture distribution";
  const double rim = feed.apertureRadius.empty() ? 1.0 : feed.apertureRadius.back();
  c.x = {"Radius on the aperture", unit.empty() ? "design unit" : unit, 0.0, rim > 0.0 ? rim : 1.0, 0.0};
  const double low = std::min(lowestFinite(feed.aperturePowerDb, -APERTURE_RANGE_DB),
                              lowestFinite(feed.aperturePowerHDb, -APERTURE_RANGE_DB));
  c.y = {"Relative power", "dB", low < 0.0 ? std::floor(low / 10.0) * 10.0 : -10.0, 0.0, 0.0};
  const bool bothPlanes = !feed.aperturePowerHDb.empty();
  c.series.push_back({bothPlanes ? "E-plane (radial field)" : "power", "", chart::Dash::Solid, feed.apertureRadius,
                      feed.aperturePowerDb});
  if (bothPlanes) {
    c.series.push_back({"H-plane (azimuthal field)", "", chart::Dash::Dashed, feed.apertureRadius,
                        feed.aperturePowerHDb});
  }
  return c;
}

chart::BarChart budgetChart(const FeedReport& feed) {
  chart::BarChart c;
  c.title = feed.directivityDbi ? "Gain budget: directivity to realised gain" : "Gain budget";
  const bool waterfall = feed.directivityDbi && feed.gainDbi;
  double level = waterfall ? *feed.directivityDbi : 0.0;
  if (waterfall) c.bars.push_back({"directivity", 0.0, level, "", decibels(level) + " dBi"});
  for (const BudgetTerm& term : feed.budget) {
    // The directivity already holds the taper; the total is the sum of the steps.
    if (!term.db || term.key.ends_with("/total") || (waterfall && term.key.ends_with("/taper"))) continue;
    c.bars.push_back({barLabel(term), level, level + *term.db, "", decibels(*term.db) + " dB"});
    if (waterfall) level += *term.db;
  }
  if (waterfall) c.bars.push_back({"realised gain", 0.0, *feed.gainDbi, "#2e8b57", decibels(*feed.gainDbi) + " dBi"});
  double low = 0.0, high = 0.0;
  for (const chart::Bar& bar : c.bars) {
    low = std::min({low, bar.from, bar.to});
    high = std::max({high, bar.from, bar.to});
  }
  // A waterfall shows the levels near the gain: the losses are a few dB under tens of dBi.
  if (waterfall) low = *feed.gainDbi - std::max(1.0, 1.5 * (*feed.directivityDbi - *feed.gainDbi));
  c.y = {waterfall ? "Level" : "Term", waterfall ? "dBi" : "dB", low, high, 0.0};
  // Round ends, with room above the highest bar for its value.
  const auto steps = chart::ticks(c.y);
  const double step = steps.size() > 1 ? steps[1] - steps[0] : 1.0;
  c.y.low = std::floor(low / step) * step;
  c.y.high = std::ceil(high / step + 0.35) * step;
  if (!(c.y.high > c.y.low)) c.y.high = c.y.low + 1.0;
  return c;
}

}  // namespace report
