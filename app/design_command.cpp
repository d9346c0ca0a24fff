// The `design` subcommand: options in, a summary and the files asked for out.
// Bad options end in the command line's error path (one line, status 64);
// a lens that does not exist ends with status 3, a file that cannot be
// written with status 2, an interrupt with 128 + the signal; in every case
// no file is written.
#include "app/design_command.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/design_options.h"
#include "app/design_report.h"
#include "app/output_run.h"
#include "app/radiation_options.h"
#include "app/step_client.h"
#include "chart/chart.h"
#include "files/exit_status.h"
#include "files/output_files.h"
#include "lens/dimensions.h"
#include "lens/dxf_section.h"
#include "lens/lens_synthesis.h"
#include "lens/lens_writers.h"
#include "numeric/number_text.h"
#include "radiation/analysis.h"
#include "radiation/budget_writers.h"
#include "radiation/design_patterns.h"
#include "radiation/pattern_writers.h"
#include "report/report_page.h"

namespace app {
namespace {

// One line of the summary, as long as its values make it.
void line(std::ostream& out, const char* format, auto... values) {
  const int length = std::snprintf(nullptr, 0, format, values...);
  std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
  std::snprintf(text.data(), text.size() + 1, format, values...);
  out << text << '\n';
}
void printDesign(std::ostream& out, const lens::Design& design) {
  const auto& request = design.request;
  const auto& derived = design.derived;
  line(out, "Lens design: %s face %s given, dielectric constant %.6g",
       request.side == lens::Side::Inner ? "inner (feed-side)" : "outer (radiation-side)",
       request.surface == lens::Surface::Flat ? "flat" : "spherical", request.epsilon);
  line(out, "  Refractive index:          %.6f", derived.n);
  line(out, "  Edge ray length:           %.6f", derived.edgeRay);
  line(out, "  Path target:               %.6f", derived.pathTarget);
  if (request.surface == lens::Surface::Sphere) line(out, "  Sphere radius:             %.6f", derived.sphereRadius);
  line(out, "  Samples:                   %lld (step %.6g)", static_cast<long long>(design.plannedSamples),
       design.step);
  if (!design.complete()) {
    line(out, "  No lens: at sample %lld (radius %.6g) %s", static_cast<long long>(design.failedSample),
         design.failedRadius, lens::describe(design.failure).c_str());
    return;
  }
  line(out, "  Centre thickness:          %.6f", design.samples.front().pathLength);
  line(out, "  Edge thickness along ray:  %.6f", design.samples.back().pathLength);
}

// The figures an engineer asks of a lens: aperture, focal distance, F/D,
// thicknesses, incidence, volume and, given a density, mass.
void printDimensions(std::ostream& out, const lens::Dimensions& d, const DesignOptions& o) {
  const std::string unit = o.unit.empty() ? "" : " " + o.unit;
  const double degrees = 180.0 / std::numbers::pi;
  line(out, "  Aperture diameter:         %.6f", d.apertureDiameter);
  line(out, "  Focal distance:            %.6f (feed to the feed-side vertex)", d.focalDistance);
  line(out, "  F/D:                       %.6f", d.fNumber);
  line(out, "  Largest incidence:         %.3f deg on the feed-side face, %.3f deg inside on the radiation-side face",
       d.feedFaceIncidence * degrees, d.radiationFaceIncidence * degrees);
  line(out, "  Volume:                    %.9g%s^3", d.volume, unit.empty() ? " unit" : unit.c_str());
  if (o.densityOption->count() > 0) {
    line(out, "  Mass:                      %.6g g (density %.6g g/cm^3)",
         lens::massGrams(d.volume, 100.0 * metresPerUnit(o.unit), o.density), o.density);
  }
  if (o.unit.empty() && (!o.stepFile.empty() || !o.dxf.empty())) {
    line(out, "  STEP and DXF lengths in:   millimetres (no --unit given)");
  }
}

// Where the solids' and outlines' z starts: 0 at the feed, or at the
// feed-side vertex with --origin vertex.
double axialShiftOf(const lens::Design& design, const DesignOptions& o) {
  return o.origin == "vertex" ? -design.samples.front().z1 : 0.0;
}

lens::Design movedAlongAxis(lens::Design design, double shift) {
  for (auto& s : design.samples) {
    s.z1 += shift;
    s.z2 += shift;
  }
  return design;
}

// The lens the options' dimensions give, sampled from the axis to its rim;
// nothing (with the reason printed) where no lens has those dimensions.
std::optional<lens::Design> designOf(const DesignOptions& o, std::ostream& summary) {
  const lens::SolvedRequest solved = lens::solveDimensions(dimensionGoalsOf(o));
  if (!solved.solved()) {
    line(summary, "Lens design: %s face %s given, dielectric constant %.6g",
         o.side == "inner" ? "inner (feed-side)" : "outer (radiation-side)",
         o.surface == "flat" ? "flat" : "spherical", o.epsilon);
    line(summary, "  No lens: %s", solved.problem.c_str());
    return std::nullopt;
  }
  return lens::synthesizeToRim(solved.request, samplesOf(o, solved.request.radius));
}

// The dimensions of the summary in the JSON's design object.
void addDimensions(nlohmann::ordered_json& document, const lens::Dimensions& d, const DesignOptions& o) {
  auto& design = document["design"];
  design["focal_distance"] = d.focalDistance;
  design["f_over_d"] = d.fNumber;
  design["feed_face_incidence_deg"] = d.feedFaceIncidence * 180.0 / std::numbers::pi;
  design["radiation_face_incidence_deg"] = d.radiationFaceIncidence * 180.0 / std::numbers::pi;
  design["volume"] = d.volume;
  if (o.densityOption->count() > 0) {
    design["mass_g"] = lens::massGrams(d.volume, 100.0 * metresPerUnit(o.unit), o.density);
  }
}

// Files rendered in memory before the writing: (option, bytes).
using RenderedFiles = std::vector<std::pair<const char*, std::string>>;

// The radiation analysis of a complete design for the feeds asked for: its
// summary, and its JSON document when asked (added to the files). Returns the
// exit status, 0 to go on.
int analyseRadiation(std::ostream& summary, const lens::Design& design, const radiation::AnalysisRequest& request,
                     const DesignOptions& o, const RadiationOptions& r, RenderedFiles& files,
                     std::optional<radiation::Analysis>& result, radiation::DesignPatterns& patterns) {
  if (!wantsAnalysis(o, r)) return 0;
  const radiation::Analysis& analysis = result.emplace(radiation::analyse(design.request, request));
  if (!analysis.ok()) {
    line(summary, "No radiation analysis: %s", analysis.failure.c_str());
    return files::EXIT_NO_LENS;
  }
  const radiation::BudgetContext context{&request, o.unit};
  if (wantsPatterns(o, r)) patterns = radiation::designPatterns(design.request, request, r.thetaStep);
  if (!request.feeds.empty()) summary << radiation::analysisSummary(analysis, context);
  for (std::size_t f = 0; f < analysis.feeds.size(); ++f) {
    summary << radiation::feedSummary(analysis.feeds[f], analysis, context);
    if (f < patterns.feeds.size()) summary << radiation::patternSummary(patterns.feeds[f].figures);
  }
  if (!r.json.empty()) {
    auto document = radiation::designJson(design, analysis, context);
    if (!patterns.feeds.empty()) radiation::addPatterns(document, patterns);
    addDimensions(document, lens::dimensionsOf(design), o);
    files.emplace_back("--json", document.dump(2) + "\n");
  }
  if (!r.pattern.empty()) files.emplace_back("--pattern", radiation::patternCsv(patterns.feeds));
  if (!r.patternSvg.empty()) files.emplace_back("--pattern-svg", chart::svg(radiation::patternChart(patterns.feeds)));
  return 0;
}

// Every file the command may write: its option, its name and what it holds.
struct OutputName {
  const char* option;
  const std::string& path;
  files::Content content;
};

std::vector<OutputName> outputNames(const DesignOptions& o, const RadiationOptions& r) {
  using files::Content;
  return {{"--csv", o.csv, Content::Text},         {"--stl", o.stl, Content::Binary},
          {"--svg", o.svg, Content::Text},         {"--dxf", o.dxf, Content::Text},
          {"--step-file", o.stepFile, Content::Text}, {"--json", r.json, Content::Text},
          {"--pattern", r.pattern, Content::Text}, {"--pattern-svg", r.patternSvg, Content::Text},
          {"--report", o.report, Content::Text}};
}

// Claims every file named before any work: names that give one file two
// roles, or binary content to standard output, are command-line errors.
void claimOutputs(files::OutputFiles& files, const std::vector<OutputName>& outputs) {
  try {
    for (const OutputName& output : outputs) files.claim(fileOf(output.option), output.path, output.content);
  } catch (const files::OutputRefusal& refusal) {
    throw CLI::ValidationError(refusal.what());
  }
}

// The STL holds single-precision coordinates: the scaled solid must fit them.
void checkScale(const lens::Design& design, double scale) {
  double extent = 0.0;
  for (const lens::Sample& s : design.samples) {
    extent = std::max({extent, std::fabs(s.z1), std::fabs(s.r1), std::fabs(s.z2), std::fabs(s.r2)});
  }
  const double largest = std::numeric_limits<float>::max() / extent;
  if (!(scale <= largest)) {
    throw CLI::ValidationError("--scale", "a scale of at most " + numeric::shortest(largest) +
                                              " is expected (the solid's coordinates are single "
                                              "precision), got '" + numeric::shortest(scale) + "'");
  }
}

// The solid, refused before anything is printed when its file would be too large.
lens::StlSolid plannedSolid(const lens::Design& design, const DesignOptions& o) {
  lens::StlSolid solid(design, o.segments, o.scale);
  if (solid.bytes() > files::MAX_OUTPUT_BYTES) {
    throw CLI::ValidationError(
        "--segments", "a solid of at most 2 GiB is expected; --segments " + std::to_string(o.segments) +
                          " over " + std::to_string(design.samples.size()) + " samples gives " +
                          std::to_string(solid.facetCount()) + " facets, " + files::sizeText(solid.bytes()) +
                          " of STL (fewer --segments or samples)");
  }
  return solid;
}

// Every how many samples the drawings show a ray: --rays (where the command
// has it), or about ten rays.
int64_t rayStepOf(const lens::Design& design, const DesignOptions& o) {
  const int64_t count = static_cast<int64_t>(design.plannedSamples);
  return o.raysOption && o.raysOption->count() > 0 ? o.rays : std::max<int64_t>(1, (count - 1) / 10);
}

// Designs, analyses and writes; every file through `files`.
int designAndWrite(const DesignOptions& o, const RadiationOptions& r, const CLI::App* command,
                   files::OutputFiles& files) {
  checkCombination(o);
  checkRadiationCombination(o, r);
  claimOutputs(files, outputNames(o, r));
  // Feed tables are read before anything is written.
  std::string ioError;
  const radiation::AnalysisRequest analysisRequest = analysisRequestOf(o, r, ioError);
  if (!ioError.empty()) throw files::StopRun(files::EXIT_IO_ERROR, ioError);
  std::ostream& summary = files.summary();
  const std::optional<lens::Design> designed = designOf(o, summary);
  if (!designed) return files::EXIT_NO_LENS;
  const lens::Design& design = *designed;
  files.throwIfStopped();
  const double shift = design.complete() ? axialShiftOf(design, o) : 0.0;
  std::optional<lens::StlSolid> solid;
  if (design.complete() && !o.stl.empty()) {
    checkScale(design, o.scale);
    solid.emplace(plannedSolid(shift == 0.0 ? design : movedAlongAxis(design, shift), o));
  }
  printDesign(summary, design);
  if (!design.complete()) return files::EXIT_NO_LENS;
  printDimensions(summary, lens::dimensionsOf(design), o);

  const int64_t rayStep = rayStepOf(design, o);
  // Chords within 1e-6 of the radius for the DXF polyline; the STEP's cubic
  // through points of chords within 1e-4 already stays within about 1e-9.
  const auto profile = [&](double chordError) {
    auto fine = lens::fineProfile(design.request, chordError * design.request.radius);
    if (fine.feedFace.empty()) {
      throw files::StopRun(files::EXIT_INTERNAL,
                             "internal error: the faces cannot be re-synthesised finely enough for the DXF and STEP");
    }
    return fine;
  };
  RenderedFiles rendered;
  if (!o.dxf.empty()) rendered.emplace_back("--dxf", lens::dxfSection(lens::sectionOutline(profile(1e-6)), shift, o.unit));
  if (!o.stepFile.empty()) {
    auto step = stepThroughHelper({profile(1e-4), shift, o.unit});
    if (!step.problem.empty()) throw files::StopRun(files::EXIT_INTERNAL, "internal error: " + step.problem);
    rendered.emplace_back("--step-file", std::move(step.bytes));
  }
  std::optional<radiation::Analysis> analysis;
  radiation::DesignPatterns patterns;
  if (const int status = analyseRadiation(summary, design, analysisRequest, o, r, rendered, analysis, patterns)) {
    return status;
  }
  if (!o.report.empty()) {
    const ReportSources sources{command, &o, &r, &design, analysis ? &*analysis : nullptr, &patterns};
    rendered.emplace_back("--report", report::designPage(designReport(sources, lens::svgSection(design, rayStep, o.unit))));
  }
  files.throwIfStopped();

  if (!o.csv.empty()) files.write(fileOf("--csv"), [&](std::ostream& out) { lens::writeCsvTable(out, design); });
  if (solid) files.write(fileOf("--stl"), [&](std::ostream& out) { solid->write(out); });
  if (!o.svg.empty()) {
    files.write(fileOf("--svg"), [&](std::ostream& out) { lens::writeSvgSection(out, design, rayStep, o.unit); });
  }
  for (const auto& file : rendered) {
    const std::string& bytes = file.second;
    files.write(fileOf(file.first), [&bytes](std::ostream& out) { out << bytes; });
  }
  files.commit();
  return files::EXIT_DONE;
}

}  // namespace

// Every file whole or untouched: a failure or an interrupt leaves them as
// they were, with one line saying what happened.
int runDesign(const DesignOptions& o, const RadiationOptions& r, const CLI::App* command) {
  return runWithOutputFiles([&](files::OutputFiles& files) {
    const int status = designAndWrite(o, r, command, files);
    if (status != files::EXIT_DONE) files.summary().flush();
    return status;
  });
}

std::optional<report::DesignReport> designReportOf(const DesignOptions& o, const RadiationOptions& r) {
  std::string ioError;
  const radiation::AnalysisRequest analysisRequest = analysisRequestOf(o, r, ioError);
  if (!ioError.empty()) throw files::StopRun(files::EXIT_IO_ERROR, ioError);
  std::ostringstream unused;
  const std::optional<lens::Design> design = designOf(o, unused);
  if (!design || !design->complete()) return std::nullopt;
  // The analysis alone: none of the design command's files.
  RadiationOptions analysisOnly = r;
  analysisOnly.json.clear();
  analysisOnly.pattern.clear();
  analysisOnly.patternSvg.clear();
  RenderedFiles noFiles;
  std::optional<radiation::Analysis> analysis;
  radiation::DesignPatterns patterns;
  if (analyseRadiation(unused, *design, analysisRequest, o, analysisOnly, noFiles, analysis, patterns)) {
    return std::nullopt;
  }
  const ReportSources sources{nullptr, &o, &analysisOnly, &*design, analysis ? &*analysis : nullptr, &patterns};
  return designReport(sources, lens::svgSection(*design, rayStepOf(*design, o), o.unit));
}

void addDesignCommand(CLI::App& cli, int& status, DesignLimits limits) {
  auto* design = cli.add_subcommand("design", "Design a lens from named options, beyond the dialogue");
  auto options = std::make_shared<DesignOptions>();
  options->limits = limits;
  auto radiationOptions = std::make_shared<RadiationOptions>();
  addDesignOptions(*design, *options);
  addRadiationOptions(*design, *radiationOptions, *options);
  design->callback([&status, options, radiationOptions, design] {
    status = runDesign(*options, *radiationOptions, design);
  });
}

}  // namespace app
