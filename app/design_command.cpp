// The `design` subcommand: options in, a summary and the files asked for out.
// Bad options end in the command line's error path (one line, status 64);
// a lens that does not exist ends with status 3, a file that cannot be
// written with status 2; in both cases no file is written.
#include "app/design_command.h"

#include <charconv>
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

#include "app/exit_status.h"
#include "lens/aperture_budget.h"
#include "lens/lens_synthesis.h"
#include "lens/lens_writers.h"

namespace app {
namespace {

constexpr int64_t MAX_SAMPLES = 1000000;
constexpr int MAX_SEGMENTS = 100000;

struct DesignOptions {
  std::string side, surface = "flat";
  double epsilon = 0.0, radius = 0.0, edgeDistance = 0.0, edgeThickness = 0.0, center = 0.0;
  double step = 0.0;
  int64_t samples = 0;
  std::string csv, stl, svg;
  int segments = 180;
  double scale = 1.0;
  int64_t rays = 0;
  std::vector<std::string> apertures;
  double frequency = 0.0;
  std::string unit;

  CLI::Option* centerOption = nullptr;
  CLI::Option* stepOption = nullptr;
  CLI::Option* samplesOption = nullptr;
  CLI::Option* raysOption = nullptr;
  CLI::Option* frequencyOption = nullptr;
};

// The whole text as a double, or nothing.
std::optional<double> readNumber(const std::string& text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int64_t> readWhole(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// A validator whose failure reads "--option: <expected> is expected, got '<text>'".
CLI::Validator expecting(const std::string& expected, std::function<bool(const std::string&)> ok) {
  return CLI::Validator(
      [expected, ok](std::string& text) {
        return ok(text) ? std::string() : expected + " is expected, got '" + text + "'";
      },
      "", "");
}

CLI::Validator numberWhere(const std::string& expected, std::function<bool(double)> accept) {
  return expecting(expected, [accept](const std::string& text) {
    const auto value = readNumber(text);
    return value && accept(*value);
  });
}

CLI::Validator wholeBetween(int64_t low, int64_t high) {
  return expecting("a whole number from " + std::to_string(low) + " to " + std::to_string(high),
                   [low, high](const std::string& text) {
                     const auto value = readWhole(text);
                     return value && *value >= low && *value <= high;
                   });
}

CLI::Validator oneOf(std::vector<std::string> words, const std::string& expected) {
  return expecting(expected, [words](const std::string& text) {
    for (const auto& word : words) {
      if (text == word) return true;
    }
    return false;
  });
}

// "BW,LEVEL": a beamwidth below 360 degrees (0 or below for the isotropic feed)
// and a level in dB that give a finite feed exponent.
std::optional<lens::Feed> readFeed(const std::string& text) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  const auto beamwidth = readNumber(text.substr(0, comma));
  const auto level = readNumber(text.substr(comma + 1));
  if (!beamwidth || !level || !(*beamwidth < 360.0)) return std::nullopt;
  if (!std::isfinite(lens::feedExponent(*beamwidth, *level))) return std::nullopt;
  return lens::Feed{*beamwidth, *level};
}

double metresPerUnit(const std::string& unit) {
  if (unit == "mm") return 1e-3;
  if (unit == "cm") return 1e-2;
  if (unit == "in") return 0.0254;
  return 1.0;
}

void addOptions(CLI::App& design, DesignOptions& o) {
  const auto positive = numberWhere("a number above 0", [](double v) { return v > 0.0; });
  design.add_option("--side", o.side, "Given face: inner (towards the feed) or outer")
      ->required()
      ->check(oneOf({"inner", "outer"}, "inner or outer"));
  design.add_option("--eps", o.epsilon, "Dielectric constant (above 1)")
      ->required()
      ->check(numberWhere("a dielectric constant above 1", [](double v) { return v > 1.0; }));
  design.add_option("--radius", o.radius, "Rim radius R of the given face")
      ->required()
      ->check(positive);
  design.add_option("--edge-distance", o.edgeDistance, "Axial distance D of that rim from the feed")
      ->required()
      ->check(positive);
  design.add_option("--edge-thickness", o.edgeThickness, "Edge thickness T along the ray")
      ->required()
      ->check(numberWhere("a number of 0 or more", [](double v) { return v >= 0.0; }));
  design.add_option("--surface", o.surface, "Given face: flat (default) or sphere")
      ->check(oneOf({"flat", "sphere"}, "flat or sphere"));
  o.centerOption = design.add_option("--center", o.center, "Feed to sphere centre (sphere only)")
                       ->check(numberWhere("a number", [](double) { return true; }));
  o.stepOption = design.add_option("--step", o.step, "Radial step of the samples")->check(positive);
  o.samplesOption = design.add_option("--samples", o.samples, "Samples from the axis to the rim")
                        ->check(wholeBetween(2, MAX_SAMPLES));
  o.stepOption->excludes(o.samplesOption);

  design.add_option("--csv", o.csv, "Write the samples as CSV (- for standard output)");
  auto* stl = design.add_option("--stl", o.stl, "Write the lens as a binary STL solid");
  design.add_option("--segments", o.segments, "STL facets around the axis (default 180)")
      ->check(wholeBetween(3, MAX_SEGMENTS))
      ->needs(stl);
  design.add_option("--scale", o.scale, "STL coordinate factor (default 1)")
      ->check(positive)
      ->needs(stl);
  auto* svg = design.add_option("--svg", o.svg, "Write the lens section with rays as SVG");
  o.raysOption = design.add_option("--rays", o.rays, "Draw every K-th ray in the SVG")
                     ->check(wholeBetween(1, MAX_SAMPLES))
                     ->needs(svg);
  auto* aperture =
      design.add_option("--aperture", o.apertures, "Aperture budget for a feed BW,LEVEL (repeatable)")
          ->expected(1)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
          ->check(expecting("a feed as BW,LEVEL (beamwidth below 360 degrees, level in dB)",
                            [](const std::string& text) { return readFeed(text).has_value(); }));
  o.frequencyOption = design.add_option("--frequency", o.frequency, "Frequency in GHz for the directivity")
                          ->check(positive)
                          ->needs(aperture);
  auto* unit = design.add_option("--unit", o.unit, "Length unit of the design: mm, cm, m or in")
                   ->check(oneOf({"mm", "cm", "m", "in"}, "mm, cm, m or in"));
  o.frequencyOption->needs(unit);
  unit->needs(o.frequencyOption);
}

// Checks that involve more than one option; throws CLI11's errors.
int64_t checkCombination(const DesignOptions& o) {
  const bool sphere = o.surface == "sphere";
  if (sphere && o.centerOption->count() == 0) throw CLI::RequiredError("--center (with --surface sphere)");
  if (!sphere && o.centerOption->count() > 0) {
    throw CLI::ValidationError("--center", "applies to --surface sphere only");
  }
  int64_t count = o.samples;
  if (o.stepOption->count() > 0) {
    count = lens::samplesForStep(o.radius, o.step);
    if (count < 2 || count > MAX_SAMPLES) {
      throw CLI::ValidationError("--step", "a step giving 2 to " + std::to_string(MAX_SAMPLES) +
                                               " samples over the radius is expected, got " +
                                               std::to_string(count) + " samples");
    }
  } else if (o.samplesOption->count() == 0) {
    throw CLI::RequiredError("--step or --samples");
  }
  if (!o.apertures.empty() && count < 5) {
    throw CLI::ValidationError("--aperture", "a design of at least 5 samples is expected");
  }
  const std::pair<const char*, const std::string*> files[] = {
      {"--csv", &o.csv}, {"--stl", &o.stl}, {"--svg", &o.svg}};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (!files[i].second->empty() && *files[i].second == *files[j].second) {
        throw CLI::ValidationError(files[i].first, std::string("a file other than that of ") +
                                                       files[j].first + " is expected");
      }
    }
  }
  return count;
}

lens::LensRequest specOf(const DesignOptions& o) {
  lens::LensRequest request;
  request.side = o.side == "inner" ? lens::Side::Inner : lens::Side::Outer;
  request.surface = o.surface == "sphere" ? lens::Surface::Sphere : lens::Surface::Flat;
  request.epsilon = o.epsilon;
  request.radius = o.radius;
  request.edgeDistance = o.edgeDistance;
  request.edgeThickness = o.edgeThickness;
  request.center = o.center;
  return request;
}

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

// Runs the command once the options have passed their checks.
int runDesign(const DesignOptions& o) {
  const int64_t count = checkCombination(o);
  const lens::LensRequest request = specOf(o);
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

}  // namespace

void addDesignCommand(CLI::App& cli, int& status) {
  auto* design = cli.add_subcommand("design", "Design a lens from named options, beyond the dialogue");
  auto options = std::make_shared<DesignOptions>();
  addOptions(*design, *options);
  design->callback([&status, options] { status = runDesign(*options); });
}

}  // namespace app
