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
  const int64_t count = checkCombination(o);
  checkRadiationCombination(o, r);
  // Feed tables are read before anything is written.
  std::string ioError;
  const radiation::AnalysisRequest analysisRequest = analysisRequestOf(o, r, ioError);
  if (!ioError.empty()) {
    std::cerr << "lensdesign: " << ioError << '\n';
    return EXIT_IO_ERROR;
  }
  const lens::LensRequest request = lensRequestOf(o);
  const double step = o.stepOption->count() > 0 ? o.step : o.radius / static_cast<double>(count - 1);
  const lens::Design design = lens::synthesize(request, step, count);
  // With the table on standard output the summary goes to standard error.
  std::ostream& summary = o.csv == "-" || r.json == "-" || r.pattern == "-" || r.patternSvg == "-" ? std::cerr : std::cout;
  printDesign(summary, design);
  if (!design.complete()) return EXIT_NO_LENS;

  const int64_t rayStep = o.raysOption->count() > 0 ? o.rays : std::max<int64_t>(1, (count - 1) / 10);
  const std::pair<const std::string*, std::function<std::string()>> outputs[] = {
      {&o.csv, [&] { return lens::csvTable(design); }},
      {&o.stl, [&] { return lens::stlSolid(design, o.segments, o.scale); }},
      {&o.svg, [&] { return lens::svgSection(design, rayStep); }}};
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [path, render] : outputs) {
    if (!path->empty()) files.emplace_back(*path, render());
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
