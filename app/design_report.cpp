/*
 * Builds the report value for a design run from ReportSources: the options as given and the
 * command line they rebuild, the lens's dimensions, each feed's budget, aperture power and pattern
 * figures, and the files written, with paths relative to the report. designReport is the entry
 * point. It always reads s.options, s.design and s.radiation, and it reads s.analysis and
 * s.patterns only when an analysis exists. Feed entries are matched by index across the analysis,
 * the typed feed names and the pattern list. Every figure carries a JSON pointer key under /design
 * or /feeds/<index>.
 */
#include "app/design_report.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "lens/dimensions.h"
#include "radiation/pattern_writers.h"

namespace app {
namespace {

// The dimensions of a complete design, keyed by their JSON pointers.
std::vector<report::Figure> dimensionsOf(const lens::Design& design, const DesignOptions& o) {
  const lens::Dimensions d = lens::dimensionsOf(design);
  const std::string& unit = o.unit;
  // Converts the incidence angles, taken as radians, to degrees: pi radians becomes 180.
  const double degrees = 180.0 / std::numbers::pi;
  std::vector<report::Figure> figures = {
      {"Aperture diameter", d.apertureDiameter, 6, unit, "/design/aperture_diameter"},
      {"Focal distance (feed to vertex)", d.focalDistance, 6, unit, "/design/focal_distance"},
      {"F/D", d.fNumber, 4, "", "/design/f_over_d"},
      {"Centre thickness", d.centreThickness, 6, unit, "/design/center_thickness"},
      {"Edge thickness (rim ray)", d.edgeThickness, 6, unit, "/design/edge_thickness"},
      {"Largest incidence, feed-side face", d.feedFaceIncidence * degrees, 3, "deg", "/design/feed_face_incidence_deg"},
      {"Largest incidence inside, radiation-side face", d.radiationFaceIncidence * degrees, 3, "deg",
       "/design/radiation_face_incidence_deg"},
      {"Volume", d.volume, 3, unit.empty() ? "" : unit + "\u00b3", "/design/volume"}};
  // Mass appears only when the density option was counted on the command line.
  if (o.densityOption->count() > 0) {
    // The factor 100 * metres per unit gives centimetres per unit: with mm, 0.001 m becomes 0.1
    // cm.
    figures.push_back({"Mass", lens::massGrams(d.volume, 100.0 * metresPerUnit(o.unit), o.density), 3, "g",
                       "/design/mass_g"});
  }
  figures.push_back({"Samples", static_cast<double>(design.samples.size()), 0, "", "/design/samples"});
  return figures;
}

// Relative power in dB of each amplitude, 0 dB at the strongest of both planes.
void relativePowerDb(const radiation::ApertureField& field, report::FeedReport& feed) {
  // One reference for both planes puts the E and H curves on a shared 0 dB. An amplitude half the
  // strongest gives 20·log10(0.5) ≈ −6.02 dB.
  double strongest = 0.0;
  for (std::size_t i = 0; i < field.rho.size(); ++i) {
    strongest = std::max({strongest, field.amplitudeE[i], field.amplitudeH[i]});
  }
  const auto db = [strongest](double amplitude) { return 20.0 * std::log10(amplitude / strongest); };
  for (std::size_t i = 0; i < field.rho.size(); ++i) {
    feed.apertureRadius.push_back(field.rho[i]);
    feed.aperturePowerDb.push_back(db(field.amplitudeE[i]));
    feed.aperturePowerHDb.push_back(db(field.amplitudeH[i]));
  }
}

// The pattern figures of a feed, keyed as the JSON's per-feed pattern object.
void patternFigures(const radiation::PatternFigures& f, const std::string& at, report::FeedReport& feed) {
  // Only figures the pattern computed (optionals holding a value) are listed. Angles get three
  // decimals and levels two.
  const std::pair<const char*, const std::optional<double>*> angles[] = {{"Half-power beamwidth, E-plane", &f.hpbwEDeg},
                                                                        {"Half-power beamwidth, H-plane", &f.hpbwHDeg}};
  const char* angleKeys[] = {"/pattern/hpbw_e_deg", "/pattern/hpbw_h_deg"};
  for (std::size_t k = 0; k < 2; ++k) {
    if (*angles[k].second) feed.figures.push_back({angles[k].first, **angles[k].second, 3, "deg", at + angleKeys[k]});
  }
  const std::pair<const char*, const std::optional<double>*> levels[] = {
      {"First sidelobe, E-plane", &f.sidelobeEDb},
      {"First sidelobe, H-plane", &f.sidelobeHDb},
      {"Cross-polar peak (45\u00b0 plane)", &f.crossPeakDb}};
  const char* levelKeys[] = {"/pattern/sidelobe_e_db", "/pattern/sidelobe_h_db", "/pattern/cross_peak_db"};
  for (std::size_t k = 0; k < 3; ++k) {
    if (*levels[k].second) feed.figures.push_back({levels[k].first, **levels[k].second, 2, "dB", at + levelKeys[k]});
  }
}

// Budget rows are keyed under /feeds/<index>/budget_db. Without a frequency, directivity and gain
// are added as rows with no value and no key, which carry the reason instead. The aperture curve
// is added only when the field was sampled.
report::FeedReport feedReport(const radiation::FeedAnalysis& analysis, std::size_t index, const std::string& name) {
  report::FeedReport feed;
  feed.name = name;
  const std::string at = "/feeds/" + std::to_string(index);
  const auto& b = analysis.budgetDb;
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
  if (!analysis.field.rho.empty()) relativePowerDb(analysis.field, feed);
  return feed;
}

// The feed as typed: every --aperture (as cos-half) first, then every --feed,
// as the analysis orders them.
std::vector<std::string> feedNames(const DesignOptions& o, const RadiationOptions& r) {
  // designReport pairs these names with analysed feeds by index, so this order must match the
  // analysis's order.
  std::vector<std::string> names;
  for (const std::string& text : o.apertures) names.push_back("cos-half:" + text);
  for (const std::string& text : r.feeds) names.push_back(text);
  return names;
}

}  // namespace

std::vector<report::Option> optionsAsGiven(const CLI::App& command) {
  std::vector<report::Option> options;
  for (const CLI::Option* option : command.get_options()) {
    // Unused options and --help are left out.
    if (option->count() == 0 || option->get_name() == "--help") continue;
    const auto& values = option->results();
    // Flags (type size 0) and options without results appear once with an empty value. Any other
    // option appears once per value, so a repeated option gives repeated entries.
    if (values.empty() || option->get_type_size() == 0) {
      options.push_back({option->get_name(), ""});
      continue;
    }
    for (const std::string& value : values) options.push_back({option->get_name(), value});
  }
  return options;
}

std::string commandLine(const CLI::App& command, const std::vector<report::Option>& options) {
  std::string line = "lensdesign " + command.get_name();
  for (const report::Option& option : options) {
    line += ' ' + option.name;
    // An empty value adds only the name, so flags print bare.
    if (!option.value.empty()) line += ' ' + option.value;
  }
  return line;
}

report::WrittenFile writtenFile(const std::string& path, const std::string& reportPath, const std::string& role) {
  namespace fs = std::filesystem;
  // Paths are made relative lexically, without resolving links. With report out/r.html,
  // out/csv/a.csv becomes csv/a.csv, and a file outside out gets a ../ prefix. When no relative
  // path results, the path is kept as given.
  const fs::path folder = fs::absolute(fs::path(reportPath)).parent_path();
  const fs::path relative = fs::absolute(fs::path(path)).lexically_normal().lexically_relative(folder);
  return {relative.empty() ? path : relative.generic_string(), role};
}

report::DesignReport designReport(const ReportSources& s, const std::string& sectionSvg) {
  const DesignOptions& o = *s.options;
  report::DesignReport page;
  page.title = "Lens design report";
  // The command may be null; the request list and command line then stay empty.
  if (s.command) {
    page.request = optionsAsGiven(*s.command);
    page.command = commandLine(*s.command, page.request);
  }
  page.dimensions = dimensionsOf(*s.design, o);
  page.unit = o.unit;
  page.sectionSvg = sectionSvg;
  if (s.analysis) {
    const auto names = feedNames(o, *s.radiation);
    for (std::size_t i = 0; i < s.analysis->feeds.size(); ++i) {
      const radiation::FeedAnalysis& feed = s.analysis->feeds[i];
      // A feed beyond the typed names gets an empty name.
      report::FeedReport entry = feedReport(feed, i, i < names.size() ? names[i] : "");
      // The pattern list is empty without a unit and frequency, so such feeds get no pattern
      // figures or chart.
      if (i < s.patterns->feeds.size()) {
        const radiation::FarField& far = s.patterns->feeds[i];
        patternFigures(far.figures, "/feeds/" + std::to_string(i), entry);
        entry.patterns = radiation::patternChart({far});
      }
      page.feeds.push_back(std::move(entry));
    }
    page.notes = s.analysis->warnings;
  }
  const std::pair<const std::string*, const char*> roles[] = {{&o.csv, "the samples (CSV)"},
                                                              {&o.stl, "the solid (STL)"},
                                                              {&o.svg, "the section drawing (SVG)"},
                                                              {&o.dxf, "the half-section outline (DXF)"},
                                                              {&o.stepFile, "the solid (STEP)"},
                                                              {&s.radiation->json, "the figures (JSON)"}};
  for (const auto& [path, role] : roles) {
    // "-" names standard output rather than a file. A report written to standard output has no
    // folder to relate paths to, so no files are listed then.
    if (!path->empty() && *path != "-" && o.report != "-") page.files.push_back(writtenFile(*path, o.report, role));
  }
  page.generator = std::string("lensdesign ") + LENS_VERSION;
  return page;
}

}  // namespace app
