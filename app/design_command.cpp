// The `design` subcommand: options in, a summary and the files asked for out.
// Bad options end in the command line's error path (one line, status 64);
// a lens that does not exist ends with status 3, a file that cannot be
// written with status 2; in both cases no file is written.
#include "app/design_command.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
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

// A number in the fewest digits that read back to it.
std::string shortest(double value) {
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::string(digits, end);
}

// Writes the bytes to the file (or standard output for "-"); returns 0 or the
// system's error number.
int writeFile(const std::string& path, const std::string& bytes) {
  errno = 0;
  if (path == "-") {
    std::cout << bytes;
    std::cout.flush();
    return std::cout ? 0 : (errno ? errno : EIO);
  }
  std::FILE* const file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return errno;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int failure = written ? 0 : (errno ? errno : EIO);
  if (std::fclose(file) != 0 && failure == 0) return errno ? errno : EIO;
  return failure;
}

// The STL holds single-precision coordinates: the scaled solid must fit them.
void checkScale(const lens::Design& design, double scale) {
  double extent = 0.0;
  for (const lens::Sample& s : design.samples) {
    extent = std::max({extent, std::fabs(s.z1), std::fabs(s.r1), std::fabs(s.z2), std::fabs(s.r2)});
  }
  const double largest = std::numeric_limits<float>::max() / extent;
  if (!(scale <= largest)) {
    throw CLI::ValidationError("--scale", "a scale of at most " + shortest(largest) +
                                              " is expected (the solid's coordinates are single "
                                              "precision), got '" + shortest(scale) + "'");
  }
}

// Runs the command once the options have passed their checks.
int runDesign(const DesignOptions& o) {
  const int64_t count = checkCombination(o);
  const lens::LensRequest request = lensRequestOf(o);
  const double step = o.stepOption->count() > 0 ? o.step : o.radius / static_cast<double>(count - 1);
  const lens::Design design = lens::synthesize(request, step, count);
  if (!o.stl.empty() && design.complete()) checkScale(design, o.scale);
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
    if (const int failure = writeFile(path, bytes)) {
      std::cout.flush();
      std::cerr << "lensdesign: input/output error: cannot write '" << path
                << "': " << std::strerror(failure) << '\n';
      return EXIT_IO_ERROR;
    }
  }
  return 0;
}

}  // namespace

void addDesignCommand(CLI::App& cli, int& status, DesignLimits limits) {
  auto* design = cli.add_subcommand("design", "Design a lens from named options, beyond the dialogue");
  auto options = std::make_shared<DesignOptions>();
  options->limits = limits;
  addDesignOptions(*design, *options);
  design->callback([&status, options] { status = runDesign(*options); });
}

}  // namespace app
