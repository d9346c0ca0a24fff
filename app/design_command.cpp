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
#include "lens/aperture_budget.h"
#include "lens/lens_synthesis.h"
#include "lens/lens_writers.h"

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

void printBudget(std::ostream& out, const lens::Feed& feed, const lens::Budget& budget,
                 const DesignOptions& o) {
  line(out, "Feed %.6g deg at %.6g dB (cos^n(theta/2), n = %.4f)", feed.beamwidth, feed.level,
       budget.exponent);
  line(out, "  Amplitude taper loss:      %.2f dB", budget.taperLossDb);
  line(out, "  Aperture taper:            %.2f dB", budget.apertureTaperDb);
  line(out, "  Subtended half-angle:      %.2f deg", budget.edgeAngle * 180.0 / std::numbers::pi);
  line(out, "  Spillover loss:            %.2f dB", budget.spilloverDb);
  line(out, "  Aperture efficiency:       %.2f dB (%.1f %%)", budget.efficiencyDb,
       100.0 * std::pow(10.0, budget.efficiencyDb / 10.0));
  if (budget.directivityDbi) {
    line(out, "  Directivity:               %.2f dBi (diameter %.6g %s, %.6g GHz)", *budget.directivityDbi,
         budget.diameter, o.unit.c_str(), o.frequency);
  }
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

}  // namespace

// Runs the command once the options have passed their checks.
int runDesign(const DesignOptions& o) {
  const int64_t count = checkCombination(o);
  const lens::LensRequest request = lensRequestOf(o);
  const double step = o.stepOption->count() > 0 ? o.step : o.radius / static_cast<double>(count - 1);
  const lens::Design design = lens::synthesize(request, step, count);
  // With the table on standard output the summary goes to standard error.
  std::ostream& summary = o.csv == "-" ? std::cerr : std::cout;
  printDesign(summary, design);
  if (!design.complete()) return EXIT_NO_LENS;

  std::vector<double> theta, rho;
  for (const auto& s : design.samples) {
    theta.push_back(s.feedAngle);
    rho.push_back(s.r2);
  }
  for (const std::string& text : o.apertures) {
    const lens::Feed feed = *readFeed(text);
    lens::Budget budget;
    const auto problem = lens::apertureBudget(
        theta, rho, feed,
        o.unit.empty() ? std::nullopt : std::optional<double>(metresPerUnit(o.unit)),
        o.unit.empty() ? std::nullopt : std::optional<double>(o.frequency), budget);
    if (problem != lens::BudgetProblem::None) {
      line(summary, "No aperture budget for the feed %s: %s", text.c_str(), lens::describe(problem).c_str());
      return EXIT_NO_LENS;
    }
    printBudget(summary, feed, budget, o);
  }

  const int64_t rayStep = o.raysOption->count() > 0 ? o.rays : std::max<int64_t>(1, (count - 1) / 10);
  const std::pair<const std::string*, std::function<std::string()>> outputs[] = {
      {&o.csv, [&] { return lens::csvTable(design); }},
      {&o.stl, [&] { return lens::stlSolid(design, o.segments, o.scale); }},
      {&o.svg, [&] { return lens::svgSection(design, rayStep); }}};
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [path, render] : outputs) {
    if (!path->empty()) files.emplace_back(*path, render());
  }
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
  addDesignOptions(*design, *options);
  design->callback([&status, options] { status = runDesign(*options); });
}

}  // namespace app
