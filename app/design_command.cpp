// The `design` subcommand: options in, a summary and the files asked for out.
// Bad options end in the command line's error path (one line, status 64);
// a lens that does not exist ends with status 3, a file that cannot be
// written with status 2, an interrupt with 128 + the signal; in every case
// no file is written.
#include "app/design_command.h"

#include <cmath>
#include <cstdio>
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
#include "records/output_files.h"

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

// The role of an option's file in messages: "the file of --csv".
std::string fileOf(const char* option) { return std::string("the file of ") + option; }

// An output of the command: its option, its name, what it holds, and how it
// is written from the design. Every file the command writes is one entry.
struct DesignOutput {
  const char* option;
  const std::string& path;
  records::Content content;
  std::function<void(std::ostream&, const lens::Design&)> render;
};

// Claims every file named before any work: names that give one file two
// roles, or binary content to standard output, are command-line errors.
void claimOutputs(records::OutputFiles& files, const std::vector<DesignOutput>& outputs) {
  try {
    for (const DesignOutput& output : outputs) files.claim(fileOf(output.option), output.path, output.content);
  } catch (const records::OutputRefusal& refusal) {
    throw CLI::ValidationError(refusal.what());
  }
}

// The solid, refused before anything is printed when its file would be too large.
lens::StlSolid plannedSolid(const lens::Design& design, const DesignOptions& o, int64_t count) {
  lens::StlSolid solid(design, o.segments, o.scale);
  if (solid.bytes() > records::MAX_OUTPUT_BYTES) {
    throw CLI::ValidationError(
        "--segments", "a solid of at most 2 GiB is expected; --segments " + std::to_string(o.segments) +
                          " over " + std::to_string(count) + " samples gives " + std::to_string(solid.facetCount()) +
                          " facets, " + records::sizeText(solid.bytes()) + " of STL (fewer --segments or samples)");
  }
  return solid;
}

// Runs the command once the options have passed their checks.
int designAndWrite(const DesignOptions& o, records::OutputFiles& files) {
  const int64_t count = checkCombination(o);
  std::optional<lens::StlSolid> solid;
  const int64_t rayStep = o.raysOption->count() > 0 ? o.rays : std::max<int64_t>(1, (count - 1) / 10);
  const std::vector<DesignOutput> outputs = {
      {"--csv", o.csv, records::Content::Text,
       [](std::ostream& out, const lens::Design& design) { lens::writeCsvTable(out, design); }},
      {"--stl", o.stl, records::Content::Binary,
       [&solid](std::ostream& out, const lens::Design&) { solid->write(out); }},
      {"--svg", o.svg, records::Content::Text,
       [rayStep](std::ostream& out, const lens::Design& design) { lens::writeSvgSection(out, design, rayStep); }}};
  claimOutputs(files, outputs);

  const lens::LensRequest request = lensRequestOf(o);
  const double step = o.stepOption->count() > 0 ? o.step : o.radius / static_cast<double>(count - 1);
  const lens::Design design = lens::synthesize(request, step, count);
  files.throwIfStopped();
  if (design.complete() && !o.stl.empty()) solid.emplace(plannedSolid(design, o, count));
  // With a file on standard output the summary goes to standard error.
  std::ostream& summary = files.summary();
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

  for (const DesignOutput& output : outputs) {
    if (output.path.empty()) continue;
    files.write(fileOf(output.option), [&](std::ostream& out) { output.render(out, design); });
  }
  files.commit();
  return EXIT_DONE;
}

// Every file whole or untouched: a failure or an interrupt leaves them as
// they were, with one line saying what happened.
int runDesign(const DesignOptions& o) {
  try {
    records::OutputFiles files(std::cout, std::cerr);
    const int status = designAndWrite(o, files);
    if (status != EXIT_DONE) files.summary().flush();
    return status;
  } catch (const records::StopRun& stop) {
    std::cout.flush();
    std::cerr << "lensdesign: " << (stop.status() == EXIT_IO_ERROR ? "input/output error: " : "") << stop.what()
              << '\n';
    return stop.status();
  }
}

}  // namespace

void addDesignCommand(CLI::App& cli, int& status) {
  auto* design = cli.add_subcommand("design", "Design a lens from named options, beyond the dialogue");
  auto options = std::make_shared<DesignOptions>();
  addDesignOptions(*design, *options);
  design->callback([&status, options] { status = runDesign(*options); });
}

}  // namespace app
