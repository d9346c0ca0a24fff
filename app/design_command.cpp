// The `design` subcommand: options in, a summary and the files asked for out.
// Bad options end in the command line's error path (one line, status 64);
// a lens that does not exist ends with status 3, a file that cannot be
// written with status 2; in both cases no file is written.
#include "app/design_command.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "app/design_options.h"
#include "app/exit_status.h"
#include "app/radiation_options.h"
#include "app/step_client.h"
#include "lens/dimensions.h"
#include "lens/dxf_section.h"
#include "lens/lens_synthesis.h"
#include "lens/lens_writers.h"
#include "radiation/analysis.h"
#include "radiation/budget_writers.h"
#include "radiation/design_patterns.h"
#include "radiation/pattern_writers.h"
#include "chart/chart.h"

namespace app {
namespace {

void line(std::ostream& out, const char* format, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  out << buffer << '\n';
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

bool writeFile(const std::string& path, const std::string& bytes) {
  if (path == "-") {
    std::cout << bytes;
    std::cout.flush();
    return static_cast<bool>(std::cout);
  }
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  return !file.fail();
}

// The radiation analysis of a complete design for the feeds asked for: its
// summary, and its JSON document when asked (added to the files). Returns the
// exit status, 0 to go on.
int analyseRadiation(std::ostream& summary, const lens::Design& design, const radiation::AnalysisRequest& request,
                     const DesignOptions& o, const RadiationOptions& r,
                     std::vector<std::pair<std::string, std::string>>& files) {
  if (!wantsAnalysis(o, r)) return 0;
  const radiation::Analysis analysis = radiation::analyse(design.request, request);
  if (!analysis.ok()) {
    line(summary, "No radiation analysis: %s", analysis.failure.c_str());
    return EXIT_NO_LENS;
  }
  const radiation::BudgetContext context{&request, o.unit};
  radiation::DesignPatterns patterns;
  if (wantsPatterns(o, r)) patterns = radiation::designPatterns(design.request, request, r.thetaStep);
  if (!request.feeds.empty()) summary << radiation::analysisSummary(analysis, context);
  for (std::size_t f = 0; f < analysis.feeds.size(); ++f) {
    summary << radiation::feedSummary(analysis.feeds[f], analysis, context);
    if (f < patterns.feeds.size()) summary << radiation::patternSummary(patterns.feeds[f].figures);
  }
  if (!r.json.empty()) {
    auto document = radiation::designJson(design, analysis, context);
    if (!patterns.feeds.empty()) radiation::addPatterns(document, patterns);
    files.emplace_back(r.json, document.dump(2) + "\n");
  }
  if (!r.pattern.empty()) files.emplace_back(r.pattern, radiation::patternCsv(patterns.feeds));
  if (!r.patternSvg.empty()) files.emplace_back(r.patternSvg, chart::svg(radiation::patternChart(patterns.feeds)));
  return 0;
}

}  // namespace

// Runs the command once the options have passed their checks.
int runDesign(const DesignOptions& o, const RadiationOptions& r) {
  checkCombination(o);
  checkRadiationCombination(o, r);
  // Feed tables are read before anything is written.
  std::string ioError;
  const radiation::AnalysisRequest analysisRequest = analysisRequestOf(o, r, ioError);
  if (!ioError.empty()) {
    std::cerr << "lensdesign: " << ioError << '\n';
    return EXIT_IO_ERROR;
  }
  // With the table on standard output the summary goes to standard error.
  std::ostream& summary = o.csv == "-" || r.json == "-" || r.pattern == "-" || r.patternSvg == "-" ? std::cerr : std::cout;
  const std::optional<lens::Design> designed = designOf(o, summary);
  if (!designed) return EXIT_NO_LENS;
  const lens::Design& design = *designed;
  const int64_t count = static_cast<int64_t>(design.plannedSamples);
  printDesign(summary, design);
  if (!design.complete()) return EXIT_NO_LENS;
  printDimensions(summary, lens::dimensionsOf(design), o);

  const int64_t rayStep = o.raysOption->count() > 0 ? o.rays : std::max<int64_t>(1, (count - 1) / 10);
  const double shift = axialShiftOf(design, o);
  // Chords within 1e-6 of the radius for the DXF polyline; the STEP's cubic
  // through points of chords within 1e-4 already stays within about 1e-9.
  std::string renderProblem;  // a solid or outline that could not be made
  const auto profile = [&](double chordError) {
    auto fine = lens::fineProfile(design.request, chordError * design.request.radius);
    if (fine.feedFace.empty()) renderProblem = "the faces cannot be re-synthesised finely enough for the DXF and STEP";
    return fine;
  };
  const std::pair<const std::string*, std::function<std::string()>> outputs[] = {
      {&o.csv, [&] { return lens::csvTable(design); }},
      {&o.stl, [&] { return lens::stlSolid(shift == 0.0 ? design : movedAlongAxis(design, shift), o.segments, o.scale); }},
      {&o.svg, [&] { return lens::svgSection(design, rayStep); }},
      {&o.dxf, [&] { return lens::dxfSection(lens::sectionOutline(profile(1e-6)), shift, o.unit); }},
      {&o.stepFile, [&] {
         auto file = stepThroughHelper({profile(1e-4), shift, o.unit});
         if (renderProblem.empty()) renderProblem = file.problem;
         return file.bytes;
       }}};
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [path, render] : outputs) {
    if (!path->empty()) files.emplace_back(*path, render());
  }
  if (!renderProblem.empty()) {
    std::cout.flush();
    std::cerr << "lensdesign: internal error: " << renderProblem << '\n';
    return EXIT_INTERNAL;
  }
  if (const int status = analyseRadiation(summary, design, analysisRequest, o, r, files)) return status;
  for (const auto& [path, bytes] : files) {
    if (!writeFile(path, bytes)) {
      std::cout.flush();
      std::cerr << "lensdesign: input/output error: cannot write '" << path << "'\n";
      return EXIT_IO_ERROR;
    }
  }
  return 0;
}

void addDesignCommand(CLI::App& cli, int& status) {
  auto* design = cli.add_subcommand("design", "Design a lens from named options, beyond the dialogue");
  auto options = std::make_shared<DesignOptions>();
  auto radiationOptions = std::make_shared<RadiationOptions>();
  addDesignOptions(*design, *options);
  addRadiationOptions(*design, *radiationOptions, *options);
  design->callback([&status, options, radiationOptions] { status = runDesign(*options, *radiationOptions); });
}

}  // namespace app
