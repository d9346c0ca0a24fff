/*
 * Writes computed far fields as CSV rows, a chart description, JSON figures and a text summary.
 * Every writer takes the feeds in the order given and numbers them from 1 in that order. The
 * chart's axes come from the figures: gainAxis sets the gain range from the highest directivity,
 * and angleShown sets the angle range from the widest half-power beam. append and the optional
 * helpers do the shared formatting.
 */
#include "radiation/pattern_writers.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace radiation {
namespace {

// Formats straight onto the end of out; fmt::format_string checks the format against the argument
// types at compile time.
template <class... Values>
void append(std::string& out, fmt::format_string<Values...> format, Values&&... values) {
  fmt::format_to(std::back_inserter(out), format, std::forward<Values>(values)...);
}

// An absent figure becomes JSON null rather than a number.
nlohmann::json orNull(const std::optional<double>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// For example, 12.3456 with 3 decimals and " deg" gives "12.346 deg"; an absent figure gives
// "none".
std::string orNone(const std::optional<double>& value, int decimals, const char* unit) {
  return value ? fmt::format("{:.{}f}{}", *value, decimals, unit) : "none";
}

// The chart's dBi range: from a round 5 dB above the highest peak down 50 dB.
chart::Axis gainAxis(const std::vector<FarField>& feeds) {
  double peak = GAIN_FLOOR_DBI;
  for (const auto& feed : feeds) peak = std::max(peak, feed.figures.directivityDbi);
  // The 1e-9 lifts an exact multiple of 5 to the next one, so a peak of 30 dBi gives a top of 35,
  // and 32.1 dBi also gives 35; the range is then -15 to 35 dBi.
  const double top = 5.0 * std::ceil(peak / 5.0 + 1e-9);
  return chart::Axis{"Gain", "dBi", top - 50.0, top, 10.0};
}

// The angles shown: about a dozen beamwidths of the widest beam (its sidelobes),
// rounded up to 1, 2 or 5 times a power of ten; all 90 degrees when a beam has no width.
double angleShown(const std::vector<FarField>& feeds) {
  double widest = 0.0;
  for (const auto& feed : feeds) {
    const auto& f = feed.figures;
    // A single feed without a width in either plane shows the whole 0 to 90 degrees.
    if (!f.hpbwEDeg || !f.hpbwHDeg) return 90.0;
    widest = std::max({widest, *f.hpbwEDeg, *f.hpbwHDeg});
  }
  const double wanted = 12.0 * widest;
  // Guards log10 against a zero width or an empty feed list.
  if (!(wanted > 0.0)) return 90.0;
  const double power = std::pow(10.0, std::floor(std::log10(wanted)));
  const double scaled = wanted / power;
  // A widest beam of 3.1 deg wants 37.2 deg: power 10, scaled 3.72, rounded up to 5, so 50 deg. A
  // 10 deg beam wants 120 deg, which is capped at 90.
  return std::min(90.0, (scaled <= 1.0 ? 1.0 : scaled <= 2.0 ? 2.0 : scaled <= 5.0 ? 5.0 : 10.0) * power);
}

}  // namespace

std::string patternCsv(const std::vector<FarField>& feeds) {
  // One row per angle per feed; theta keeps up to 10 significant digits and the gains 4 decimals.
  std::string out = "feed,theta_deg,e_plane_dbi,h_plane_dbi,cross_45_dbi\n";
  for (std::size_t f = 0; f < feeds.size(); ++f) {
    const PatternCuts& c = feeds[f].cuts;
    for (std::size_t i = 0; i < c.thetaDeg.size(); ++i) {
      append(out, "{},{:.10g},{:.4f},{:.4f},{:.4f}\n", f + 1, c.thetaDeg[i], c.ePlaneDbi[i], c.hPlaneDbi[i],
             c.cross45Dbi[i]);
    }
  }
  return out;
}

chart::Chart patternChart(const std::vector<FarField>& feeds) {
  chart::Chart chart;
  chart.title = "Far-field patterns";
  chart.x = chart::Axis{"Angle from the axis", "deg", 0.0, angleShown(feeds), 0.0};
  chart.y = gainAxis(feeds);
  // The colours repeat after six feeds, so a seventh feed takes the first feed's colour.
  static const char* const colours[] = {"#1f4e99", "#c0392b", "#2e8b57", "#8e44ad", "#d35400", "#16a085"};
  for (std::size_t f = 0; f < feeds.size(); ++f) {
    const PatternCuts& c = feeds[f].cuts;
    // A single feed's series names carry no feed prefix.
    const std::string feed = feeds.size() > 1 ? "Feed " + std::to_string(f + 1) + " " : "";
    const std::string colour = colours[f % std::size(colours)];
    // One colour per feed; the line says the cut.
    chart.series.push_back({feed + "E-plane", colour, chart::Dash::Solid, c.thetaDeg, c.ePlaneDbi});
    chart.series.push_back({feed + "H-plane", colour, chart::Dash::Dashed, c.thetaDeg, c.hPlaneDbi});
    chart.series.push_back({feed + "cross-polar, 45 deg plane", colour, chart::Dash::Dotted, c.thetaDeg, c.cross45Dbi});
    // Each feed's half-power line sits 3 dB under its own directivity.
    chart.levels.push_back({feeds[f].figures.directivityDbi - 3.0, feed + "-3 dB"});
  }
  return chart;
}

nlohmann::json figuresJson(const PatternFigures& f) {
  // Absent figures become null, and peak_sidelobe_db is the combined value from peakSidelobeDb().
  return {{"directivity_dbi", f.directivityDbi}, {"taper_efficiency", f.taperEfficiency},
          {"hpbw_e_deg", orNull(f.hpbwEDeg)},    {"hpbw_h_deg", orNull(f.hpbwHDeg)},
          {"sidelobe_e_db", orNull(f.sidelobeEDb)}, {"sidelobe_h_db", orNull(f.sidelobeHDb)},
          {"peak_sidelobe_e_db", orNull(f.peakSidelobeEDb)}, {"peak_sidelobe_h_db", orNull(f.peakSidelobeHDb)},
          {"peak_sidelobe_db", orNull(f.peakSidelobeDb())},
          {"cross_peak_db", orNull(f.crossPeakDb)}, {"aperture_diameter", f.apertureDiameter}};
}

std::string figuresSummary(const PatternFigures& f) {
  std::string out;
  append(out, "  Directivity:               {:.2f} dBi\n", f.directivityDbi);
  // The efficiency is also shown in dB: 0.8 gives -0.97 dB.
  append(out, "  Taper efficiency:          {:.4f} ({:.2f} dB)\n", f.taperEfficiency, 10.0 * std::log10(f.taperEfficiency));
  append(out, "  Half-power beamwidth E:    {}\n", orNone(f.hpbwEDeg, 3, " deg"));
  append(out, "  Half-power beamwidth H:    {}\n", orNone(f.hpbwHDeg, 3, " deg"));
  append(out, "  First sidelobe E:          {}\n", orNone(f.sidelobeEDb, 2, " dB"));
  append(out, "  First sidelobe H:          {}\n", orNone(f.sidelobeHDb, 2, " dB"));
  append(out, "  Peak sidelobe E:           {}\n", orNone(f.peakSidelobeEDb, 2, " dB"));
  append(out, "  Peak sidelobe H:           {}\n", orNone(f.peakSidelobeHDb, 2, " dB"));
  append(out, "  Cross-polar peak (45 deg): {}\n", orNone(f.crossPeakDb, 2, " dB"));
  return out;
}

}  // namespace radiation
