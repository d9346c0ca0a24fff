/*
 * Builds the design report page from a request and a finished run. designReport fills the page's
 * fields in order: the options as given and the rebuilt command line, the part's names, the
 * dimension figures, the feed sections and warnings (only when the run has an analysis), and the
 * written files. The helpers turn each result into report figures keyed by JSON pointers such as
 * "/feeds/0/scan/peak_theta_deg". These keys tie each figure on the page to its place in the JSON
 * output. Every value that may be absent is an optional, and it is added only when it holds a
 * value.
 */
#include "pipeline/design_report.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <tuple>
#include <utility>

#include "lens/dimensions.h"
#include "radiation/pattern_writers.h"

namespace pipeline {
namespace {

// The mass (first: it is a result) and the dimensions of a complete design,
// keyed by their JSON pointers.
std::vector<report::Figure> dimensionFigures(const DesignRequest& request, const DesignRun& run) {
  // Dereferenced without a check, so the run must carry dimensions before this is called.
  const lens::Dimensions& d = *run.dimensions;
  const std::string& unit = request.unit;
  // The incidence angles are held in radians; for example, 0.5 rad times this factor gives about
  // 28.648 deg.
  const double degrees = 180.0 / std::numbers::pi;
  std::vector<report::Figure> figures;
  // Mass needs a material density. Without one the row is left out, rather than shown empty.
  if (request.density) {
    figures.push_back({"Mass", lens::massGrams(partVolumeOf(run), centimetresPerUnit(request), *request.density), 3, "g",
                       "/design/mass_g"});
  }
  const std::vector<report::Figure> lengths = {
      {"Aperture diameter", d.apertureDiameter, 6, unit, "/design/aperture_diameter"},
      {"Focal distance (feed to vertex)", d.focalDistance, 6, unit, "/design/focal_distance"},
      {"F/D", d.fNumber, 4, "", "/design/f_over_d"},
      {"Centre thickness", d.centreThickness, 6, unit, "/design/center_thickness"},
      {"Edge thickness (rim ray)", d.edgeThickness, 6, unit, "/design/edge_thickness"},
      {"Largest incidence, feed-side face", d.feedFaceIncidence * degrees, 3, "deg", "/design/feed_face_incidence_deg"},
      {"Largest incidence inside, radiation-side face", d.radiationFaceIncidence * degrees, 3, "deg",
       "/design/radiation_face_incidence_deg"},
      {"Volume", d.volume, 3, unit.empty() ? "" : unit + "\u00b3", "/design/volume"}};
  figures.insert(figures.end(), lengths.begin(), lengths.end());
  // The part volume differs from the lens volume only when a rim band or flange is added, so a
  // lens-only rim skips the row.
  if (!request.rim.lensOnly()) {
    figures.push_back({"Part volume (rim band, flange)", partVolumeOf(run), 3, unit.empty() ? "" : unit + "\u00b3",
                       "/design/part_volume"});
  }
  if (run.part.flangeFace) {
    figures.push_back({"Feed to flange face", *run.part.flangeFace, 6, unit, "/design/flange/feed_to_mounting_face"});
  }
  // Shown with 0 decimals, since it is a count held as a double.
  figures.push_back({"Samples", static_cast<double>(run.design->samples.size()), 0, "", "/design/samples"});
  return figures;
}

// Relative power in dB of each amplitude, 0 dB at the strongest of both planes.
void relativePowerDb(const radiation::ApertureField& field, report::FeedReport& feed) {
  // The reference is the largest amplitude over both the E and H planes, so the two planes' curves
  // share one 0 dB level.
  double strongest = 0.0;
  for (std::size_t i = 0; i < field.rho.size(); ++i) {
    strongest = std::max({strongest, field.amplitudeE[i], field.amplitudeH[i]});
  }
  // Amplitudes are field values, so power in dB is 20 log10 of the ratio; an amplitude half the
  // strongest gives about -6.02 dB.
  const auto db = [strongest](double amplitude) { return 20.0 * std::log10(amplitude / strongest); };
  for (std::size_t i = 0; i < field.rho.size(); ++i) {
    feed.apertureRadius.push_back(field.rho[i]);
    feed.aperturePowerDb.push_back(db(field.amplitudeE[i]));
    feed.aperturePowerHDb.push_back(db(field.amplitudeH[i]));
  }
}

// The pattern figures of a feed, keyed as the JSON's per-feed pattern object.
void patternFigures(const radiation::PatternFigures& f, const std::string& at, report::FeedReport& feed) {
  // Labels and values are paired by index with the key arrays below, so an entry added to one
  // array must be added to its twin at the same place.
  const std::pair<const char*, const std::optional<double>*> angles[] = {{"Half-power beamwidth, E-plane", &f.hpbwEDeg},
                                                                        {"Half-power beamwidth, H-plane", &f.hpbwHDeg}};
  const char* angleKeys[] = {"/pattern/hpbw_e_deg", "/pattern/hpbw_h_deg"};
  for (std::size_t k = 0; k < 2; ++k) {
    if (*angles[k].second) feed.figures.push_back({angles[k].first, **angles[k].second, 3, "deg", at + angleKeys[k]});
  }
  const std::pair<const char*, const std::optional<double>*> levels[] = {
      {"First sidelobe, E-plane", &f.sidelobeEDb},
      {"First sidelobe, H-plane", &f.sidelobeHDb},
      {"Peak sidelobe, E-plane", &f.peakSidelobeEDb},
      {"Peak sidelobe, H-plane", &f.peakSidelobeHDb},
      {"Cross-polar peak (45\u00b0 plane)", &f.crossPeakDb}};
  const char* levelKeys[] = {"/pattern/sidelobe_e_db", "/pattern/sidelobe_h_db", "/pattern/peak_sidelobe_e_db",
                             "/pattern/peak_sidelobe_h_db", "/pattern/cross_peak_db"};
  // Levels are given to 2 decimals, while the beamwidths above are given to 3.
  for (std::size_t k = 0; k < std::size(levelKeys); ++k) {
    if (*levels[k].second) feed.figures.push_back({levels[k].first, **levels[k].second, 2, "dB", at + levelKeys[k]});
  }
}

// A scanned beam's figures, keyed as the JSON's per-feed scan object.
void beamFigures(const ScannedBeam& beam, const std::string& at, report::FeedReport& feed) {
  const std::string key = at + "/scan/";
  feed.figures.push_back({"Beam peak \u03b8", beam.peakThetaDeg, 3, "deg", key + "peak_theta_deg"});
  feed.figures.push_back({"Beam peak \u03c6", beam.peakPhiDeg, 3, "deg", key + "peak_phi_deg"});
  if (beam.deviationFactor) {
    feed.figures.push_back({"Beam deviation factor", *beam.deviationFactor, 3, "", key + "beam_deviation_factor"});
  }
  feed.figures.push_back({"Scan loss (against the feed at the focus)", beam.scanLossDb, 2, "dB", key + "scan_loss_db"});
  // Each optional level is listed with its label and key. An unset level adds no row.
  const std::tuple<const char*, const std::optional<double>*, const char*> levels[] = {
      {"Peak sidelobe", &beam.peakSidelobeDb, "peak_sidelobe_db"},
      {"Coma lobe (towards the axis)", &beam.comaLobeDb, "coma_lobe_db"}};
  for (const auto& [label, value, name] : levels) {
    if (*value) feed.figures.push_back({label, **value, 2, "dB", key + name});
  }
}

report::FeedReport feedReport(const radiation::FeedAnalysis& analysis, std::size_t index, const std::string& name) {
  report::FeedReport feed;
  feed.name = name;
  // The index in the JSON pointer is the feed's position in the analysis, so keys stay in step
  // with the JSON's feed array.
  const std::string at = "/feeds/" + std::to_string(index);
  const auto& b = analysis.budgetDb;
  // The directivity being present marks a run that had a frequency. Without it, directivity and
  // gain get rows with no value and a note saying why.
  const bool frequency = analysis.directivityDbi.has_value();
  const char* needsFrequency = "left out: needs --frequency and --unit";
  feed.budget = {{"Taper (amplitude and polarisation)", b.taper, at + "/budget_db/taper", ""},
                 {"Spillover", b.spillover, at + "/budget_db/spillover", ""},
                 {"Reflection (both faces)", b.reflection, at + "/budget_db/reflection", ""},
                 {"Dielectric loss", b.dielectric, at + "/budget_db/dielectric", ""},
                 {"Total", b.total, at + "/budget_db/total", ""}};
  feed.directivityDbi = analysis.directivityDbi;
  feed.gainDbi = analysis.gainDbi;
  feed.directivityKey = at + "/directivity_dbi";
  feed.gainKey = at + "/gain_dbi";
  if (!frequency) {
    feed.budget.push_back({"Directivity", std::nullopt, "", needsFrequency});
    feed.budget.push_back({"Realised gain", std::nullopt, "", needsFrequency});
  }
  // With no aperture samples, the dB curves stay empty.
  if (!analysis.field.rho.empty()) relativePowerDb(analysis.field, feed);
  return feed;
}

std::vector<report::FeedReport> feedReports(const DesignRequest& request, const DesignRun& run) {
  std::vector<report::FeedReport> feeds;
  // Dereferenced unchecked; designReport calls this only when run.analysis is set.
  const radiation::Analysis& analysis = *run.analysis;
  for (std::size_t i = 0; i < analysis.feeds.size(); ++i) {
    // Feeds beyond the given names get an empty name.
    const std::string name = i < request.feedNames.size() ? request.feedNames[i] : "";
    report::FeedReport entry = feedReport(analysis.feeds[i], i, name);
    // Far-field patterns may cover fewer feeds than the analysis. Only feeds with a pattern get
    // pattern figures and a chart.
    if (i < run.patterns.feeds.size()) {
      const radiation::FarField& far = run.patterns.feeds[i];
      patternFigures(far.figures, "/feeds/" + std::to_string(i), entry);
      entry.patterns = radiation::patternChart({far});
    }
    // Scan figures come only for feeds that byPhysicalOptics selects; the beam is then
    // dereferenced unchecked.
    if (byPhysicalOptics(run, i)) beamFigures(*run.scan.beams[i], "/feeds/" + std::to_string(i), entry);
    feeds.push_back(std::move(entry));
  }
  return feeds;
}

// Every file of the run beside the report, by its role.
std::vector<report::WrittenFile> filesOf(const Outputs& o) {
  const std::pair<const std::string*, const char*> roles[] = {{&o.csv, "the samples (CSV)"},
                                                              {&o.stl, "the solid (STL)"},
                                                              {&o.svg, "the section drawing (SVG)"},
                                                              {&o.dxf, "the half-section outline (DXF)"},
                                                              {&o.stepFile, "the solid (STEP)"},
                                                              {&o.json, "the figures (JSON)"},
                                                              {&o.pattern, "the far-field cuts (CSV)"},
                                                              {&o.patternSvg, "the far-field chart (SVG)"},
                                                              {&o.patternGrid, "the far-field grid (CSV)"}};
  std::vector<report::WrittenFile> files;
  for (const auto& [path, role] : roles) {
    // A path is skipped when it is empty or "-". When the report itself is "-", it has no folder
    // to relate paths to, so no files are listed at all.
    if (!path->empty() && *path != "-" && o.report != "-") files.push_back(writtenFile(*path, o.report, role));
  }
  return files;
}

}  // namespace

std::vector<report::Option> optionsAsGiven(const GivenOptions& given) {
  std::vector<report::Option> options;
  for (const GivenOption& option : given.options) {
    if (!option.given) continue;
    // A flag, or an option given without values, becomes one entry with an empty value.
    if (option.flag || option.values.empty()) {
      options.push_back({option.name, ""});
      continue;
    }
    // A many-valued option repeats its name once per value. For example, --feed with values a and
    // b gives --feed a and --feed b.
    for (const std::string& value : option.values) options.push_back({option.name, value});
  }
  return options;
}

std::string commandLine(const GivenOptions& given) {
  std::string line = "lensdesign " + given.command;
  for (const report::Option& option : optionsAsGiven(given)) {
    // An empty value adds only the name, so flags print bare.
    line += ' ' + option.name;
    if (!option.value.empty()) line += ' ' + option.value;
  }
  return line;
}

report::WrittenFile writtenFile(const std::string& path, const std::string& reportPath, const std::string& role) {
  namespace fs = std::filesystem;
  // Paths are made relative to the report's own folder, so links on the page resolve from where
  // the page lies.
  const fs::path folder = fs::absolute(fs::path(reportPath)).parent_path();
  // For example, a report at out/r.html and a file at out/cad/a.stl give cad/a.stl.
  // lexically_relative returns an empty path when no relative form exists, such as different
  // roots.
  const fs::path relative = fs::absolute(fs::path(path)).lexically_normal().lexically_relative(folder);
  // An empty relative path falls back to the path exactly as given.
  return {relative.empty() ? path : relative.generic_string(), role};
}

report::DesignReport designReport(const DesignRequest& request, const DesignRun& run, const std::string& sectionSvg,
                                  const std::string& generator) {
  report::DesignReport page;
  page.title = "Lens design report";
  // A request with no command name leaves the request options and command line empty.
  if (!request.given.command.empty()) {
    page.request = optionsAsGiven(request.given);
    page.command = commandLine(request.given);
  }
  page.part = {request.part.name, request.part.project, request.part.material};
  page.dimensions = dimensionFigures(request, run);
  page.unit = request.unit;
  page.sectionSvg = sectionSvg;
  // Feed sections and warnings exist only for a run that was analysed; the dimensions and file
  // list are always filled.
  if (run.analysis) {
    page.feeds = feedReports(request, run);
    page.notes = run.analysis->warnings;
  }
  page.files = filesOf(request.outputs);
  page.generator = generator;
  return page;
}

}  // namespace pipeline
