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
#include "app/step_client.h"
#include "lens/aperture_budget.h"
#include "lens/dimensions.h"
#include "lens/dxf_section.h"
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

// Runs the command once the options have passed their checks.
int runDesign(const DesignOptions& o) {
  checkCombination(o);
  // With the table on standard output the summary goes to standard error.
  std::ostream& summary = o.csv == "-" ? std::cerr : std::cout;
  const std::optional<lens::Design> designed = designOf(o, summary);
  if (!designed) return EXIT_NO_LENS;
  const lens::Design& design = *designed;
  const int64_t count = static_cast<int64_t>(design.plannedSamples);
  printDesign(summary, design);
  if (!design.complete()) return EXIT_NO_LENS;
  printDimensions(summary, lens::dimensionsOf(design), o);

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
  for (const auto& [path, bytes] : files) {
    if (!writeFile(path, bytes)) {
      std::cout.flush();
      std::cerr << "lensdesign: input/output error: cannot write '" << path << "'\n";
      return EXIT_IO_ERROR;
    }
  }
  return 0;
}

}  // namespace

void addDesignCommand(CLI::App& cli, int& status) {
  auto* design = cli.add_subcommand("design", "Design a lens from named options, beyond the dialogue");
  auto options = std::make_shared<DesignOptions>();
  addDesignOptions(*design, *options);
  design->callback([&status, options] { status = runDesign(*options); });
}

}  // namespace app
