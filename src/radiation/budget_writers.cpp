/*
 * Formats a finished radiation analysis two ways: as fixed-width text lines for the console
 * summary, and as an ordered JSON document whose keys keep their insertion order. analysisSummary
 * holds the lines shared by all feeds, while feedSummary and patternSummary are written per feed.
 * designJson builds the document, and addPatterns later extends it with far-field figures,
 * matching feeds by index. The summary writers and designJson dereference context.request, so it
 * must be set; non-finite numbers become JSON null.
 */
#include "radiation/budget_writers.h"

#include <cmath>
#include <iterator>
#include <utility>

#include <fmt/format.h>
#include <numbers>

#include <nlohmann/json.hpp>

#include "radiation/pattern_writers.h"
#include "text/escape.h"

namespace radiation {
namespace {

// Appends one formatted line and its newline. fmt::format_string checks the format against the
// argument types at compile time.
template <class... Values>
void line(std::string& out, fmt::format_string<Values...> format, Values&&... values) {
  fmt::format_to(std::back_inserter(out), format, std::forward<Values>(values)...);
  out += '\n';
}

// Converts decibels of power to percent: -3 dB gives about 50.1 %, and 0 dB gives 100 %.
double percent(double db) { return 100.0 * std::pow(10.0, db / 10.0); }

const char* facesOf(Matching matching) {
  switch (matching) {
    case Matching::Inner: return "the inner face";
    case Matching::Outer: return "the outer face";
    case Matching::Both: return "both faces";
    // None, and any value outside the four cases, falls through to the final return.
    case Matching::None: break;
  }
  return "no face";
}

void feedTitle(std::string& out, const Feed& feed, const FeedPattern& pattern) {
  // The model name chooses the title. Any model other than the three named ones is printed as a
  // table, with its pattern's reach in degrees.
  if (feed.model == "cos-half") {
    line(out, "Feed {:.6g} deg at {:.6g} dB (cos^n(theta/2), n = {:.4f})", feed.beamwidthDeg, feed.levelDb, feed.exponent);
  } else if (feed.model == "cosq") {
    line(out, "Feed cosq {:.6g} deg at {:.6g} dB (cos^q(theta), q = {:.4f})", feed.beamwidthDeg, feed.levelDb,
         feed.exponent);
  } else if (feed.model == "gauss") {
    line(out, "Feed gauss {:.6g} deg at {:.6g} dB (Gaussian, level quadratic in theta)", feed.beamwidthDeg,
         feed.levelDb);
  } else {
    line(out, "Feed table {} (E- and H-plane to {:.6g} deg)", text::escaped(feed.file),
         pattern.reachRad() * 180.0 / std::numbers::pi);
  }
}

// JSON has no infinity or NaN, so a non-finite value becomes null instead.
nlohmann::ordered_json numberOrNull(double value) { return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(); }

// An absent optional and a present but non-finite value both come out as null.
nlohmann::ordered_json numberOrNull(const std::optional<double>& value) {
  return value ? numberOrNull(*value) : nlohmann::ordered_json();
}

}  // namespace

std::string analysisSummary(const Analysis& analysis, const BudgetContext& context) {
  std::string out;
  // samples is cast to long long so that the count always formats as an integer of known width.
  line(out, "Radiation analysis on {} radii of the lens ({} {:.3g} dB on doubling them)",
       static_cast<long long>(analysis.samples), analysis.converged ? "figures settled to" : "figures NOT settled to",
       context.request->toleranceDb);
  if (analysis.layer) {
    // Only this branch dereferences frequencyGHz, so the request must carry a frequency whenever
    // the layer has a thickness.
    if (analysis.layer->thickness) {
      line(out, "  Matching layer on {}: permittivity {:.6g}, thickness {:.6g} {} (quarter wave at {:.6g} GHz)",
           facesOf(context.request->matching), analysis.layer->permittivity, *analysis.layer->thickness,
           context.unit, *context.request->frequencyGHz);
    } else {
      line(out, "  Matching layer on {}: permittivity {:.6g}, quarter-wave thickness (needs --frequency and --unit)",
           facesOf(context.request->matching), analysis.layer->permittivity);
    }
  }
  for (const std::string& warning : analysis.warnings) line(out, "  Warning: {}", warning);
  return out;
}

std::string feedSummary(const FeedAnalysis& feed, const Analysis& analysis, const BudgetContext& context) {
  std::string out;
  const BudgetDb& b = feed.budgetDb;
  // feed.feed.pattern is dereferenced on every call, although feedTitle reads it only for a table
  // feed.
  feedTitle(out, feed.feed, *feed.feed.pattern);
  line(out, "  Amplitude taper loss:      {:.2f} dB", feed.illuminationTaperDb);
  // An infinite aperture taper is printed as unbounded rather than as inf.
  if (std::isfinite(feed.apertureTaperDb)) {
    line(out, "  Aperture taper:            {:.2f} dB", feed.apertureTaperDb);
  } else {
    line(out, "  Aperture taper:            unbounded (the illumination reaches 0 inside the rim)");
  }
  line(out, "  Subtended half-angle:      {:.2f} deg", analysis.edgeAngleDeg);
  line(out, "  Spillover loss:            {:.2f} dB", b.spillover);
  line(out, "  Aperture efficiency:       {:.2f} dB ({:.1f} %)", feed.illuminationEfficiencyDb,
       percent(feed.illuminationEfficiencyDb));
  line(out, "  Taper through the lens:    {:.2f} dB (amplitude and polarisation)", b.taper);
  line(out, "  Reflection loss:           {:.2f} dB (both faces)", b.reflection);
  // Without a positive loss tangent, the line says that none was given instead of quoting one.
  if (context.request->lossTangent > 0.0) {
    line(out, "  Dielectric loss:           {:.2f} dB (loss tangent {:.6g})", b.dielectric, context.request->lossTangent);
  } else {
    line(out, "  Dielectric loss:           {:.2f} dB (no loss tangent given)", b.dielectric);
  }
  line(out, "  Total efficiency:          {:.2f} dB ({:.1f} %)", b.total, percent(b.total));
  // Both figures must be present. The directivity line also dereferences frequencyGHz, so the
  // request must have a frequency whenever they are.
  if (feed.directivityDbi && feed.gainDbi) {
    line(out, "  Directivity:               {:.2f} dBi (diameter {:.6g} {}, {:.6g} GHz)", *feed.directivityDbi,
         analysis.diameter, context.unit, *context.request->frequencyGHz);
    line(out, "  Realised gain:             {:.2f} dBi", *feed.gainDbi);
  } else {
    line(out, "  Directivity, realised gain: left out (they need --frequency and --unit)");
  }
  return out;
}

std::string patternSummary(const PatternFigures& f) {
  std::string out;
  // The label is left-aligned in 27 columns so the values line up with feedSummary's lines. The
  // precision comes from the nested {} argument, and an absent figure prints none.
  const auto figure = [&](const char* label, const std::optional<double>& value, int decimals, const char* unit) {
    if (value) {
      line(out, "  {:<27}{:.{}f}{}", label, *value, decimals, unit);
    } else {
      line(out, "  {:<27}none", label);
    }
  };
  figure("Half-power beamwidth E:", f.hpbwEDeg, 3, " deg");
  figure("Half-power beamwidth H:", f.hpbwHDeg, 3, " deg");
  figure("First sidelobe E:", f.sidelobeEDb, 2, " dB");
  figure("First sidelobe H:", f.sidelobeHDb, 2, " dB");
  figure("Peak sidelobe E:", f.peakSidelobeEDb, 2, " dB");
  figure("Peak sidelobe H:", f.peakSidelobeHDb, 2, " dB");
  figure("Cross-polar peak (45 deg):", f.crossPeakDb, 2, " dB");
  return out;
}

void addPatterns(nlohmann::ordered_json& document, const DesignPatterns& patterns) {
  document["analysis"]["pattern_field_samples"] = patterns.fieldSamples;
  document["analysis"]["pattern_converged"] = patterns.converged;
  // Only indices present in both lists are written. The feeds array is never grown, and any extra
  // entries get no pattern.
  for (std::size_t f = 0; f < patterns.feeds.size() && f < document["feeds"].size(); ++f) {
    // The figures go through their text form and are parsed back, which turns figuresJson's result
    // into an ordered_json value.
    document["feeds"][f]["pattern"] = nlohmann::ordered_json::parse(figuresJson(patterns.feeds[f].figures).dump());
  }
}

nlohmann::ordered_json designJson(const lens::Design& design, const Analysis& analysis, const BudgetContext& context) {
  using json = nlohmann::ordered_json;
  const AnalysisRequest& request = *context.request;
  json document;
  json& d = document["design"];
  // Any side other than Inner is written as outer, and any surface other than Flat as sphere.
  d["side"] = design.request.side == lens::Side::Inner ? "inner" : "outer";
  d["surface"] = design.request.surface == lens::Surface::Flat ? "flat" : "sphere";
  d["epsilon"] = design.request.epsilon;
  d["refractive_index"] = design.derived.n;
  d["edge_ray_length"] = design.derived.edgeRay;
  d["path_target"] = design.derived.pathTarget;
  if (design.request.surface == lens::Surface::Sphere) d["sphere_radius"] = design.derived.sphereRadius;
  d["samples"] = design.plannedSamples;
  d["step"] = design.step;
  // The centre and edge thicknesses are the path lengths of the first and last samples, or null
  // when there are no samples.
  d["center_thickness"] = design.samples.empty() ? json() : json(design.samples.front().pathLength);
  d["edge_thickness"] = design.samples.empty() ? json() : json(design.samples.back().pathLength);
  d["aperture_diameter"] = analysis.diameter;
  d["unit"] = context.unit.empty() ? json() : json(context.unit);

  json& a = document["analysis"];
  a["samples"] = analysis.samples;
  a["converged"] = analysis.converged;
  a["tolerance_db"] = request.toleranceDb;
  a["subtended_half_angle_deg"] = analysis.edgeAngleDeg;
  a["frequency_ghz"] = numberOrNull(request.frequencyGHz);
  a["loss_tangent"] = request.lossTangent;
  // None becomes null; otherwise the nested conditional names the face, with Both as the remaining
  // case.
  a["matching"] = request.matching == Matching::None ? json() : json(request.matching == Matching::Inner ? "inner"
                                                                     : request.matching == Matching::Outer ? "outer"
                                                                                                          : "both");
  if (analysis.layer) {
    a["matching_layer"] = {{"permittivity", analysis.layer->permittivity},
                           {"thickness", numberOrNull(analysis.layer->thickness)}};
  }
  a["warnings"] = analysis.warnings;

  // feeds is set to an empty array first, so an analysis with no feeds still writes [] rather than
  // null, and addPatterns can index it.
  json& feeds = document["feeds"] = json::array();
  for (const FeedAnalysis& f : analysis.feeds) {
    json entry;
    // Beamwidth and level describe only the analytic models, so they are null for a table feed.
    // The exponent is added for the two cosine models, and the file name for a table.
    entry["feed"] = {{"model", f.feed.model},
                     {"beamwidth_deg", f.feed.model == "table" ? json() : json(f.feed.beamwidthDeg)},
                     {"level_db", f.feed.model == "table" ? json() : json(f.feed.levelDb)}};
    if (f.feed.model == "cos-half" || f.feed.model == "cosq") entry["feed"]["exponent"] = f.feed.exponent;
    if (f.feed.model == "table") entry["feed"]["file"] = f.feed.file;
    entry["illumination"] = {{"taper_loss_db", f.illuminationTaperDb},
                             {"aperture_taper_db", numberOrNull(f.apertureTaperDb)},
                             {"efficiency_db", f.illuminationEfficiencyDb}};
    entry["budget_db"] = {{"taper", f.budgetDb.taper},
                          {"spillover", f.budgetDb.spillover},
                          {"reflection", f.budgetDb.reflection},
                          {"dielectric", f.budgetDb.dielectric},
                          {"total", f.budgetDb.total}};
    entry["directivity_dbi"] = numberOrNull(f.directivityDbi);
    entry["gain_dbi"] = numberOrNull(f.gainDbi);
    feeds.push_back(std::move(entry));
  }
  return document;
}

}  // namespace radiation
