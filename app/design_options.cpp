#include "app/design_options.h"

#include "app/step_client.h"

#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace app {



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

void addDesignOptions(CLI::App& design, DesignOptions& o) {
  const auto positive = numberWhere("a number above 0", [](double v) { return v > 0.0; });
  design.add_option("--side", o.side, "Given face: inner (towards the feed) or outer")
      ->required()
      ->check(oneOf({"inner", "outer"}, "inner or outer"));
  design.add_option("--eps", o.epsilon, "Dielectric constant (above 1)")
      ->required()
      ->check(numberWhere("a dielectric constant above 1", [](double v) { return v > 1.0; }));
  o.radiusOption = design.add_option("--radius", o.radius, "Rim radius R of the given face")->check(positive);
  design.add_option("--edge-distance", o.edgeDistance, "Axial distance D of that rim from the feed")
      ->required()
      ->check(positive);
  o.edgeThicknessOption =
      design.add_option("--edge-thickness", o.edgeThickness, "Length T of the rim ray inside the lens")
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
  design.add_option("--aperture", o.apertures, "Aperture budget for a feed BW,LEVEL (repeatable)")
          ->expected(1)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
          ->check(expecting("a feed as BW,LEVEL (beamwidth below 360 degrees, level in dB)",
                            [](const std::string& text) { return readFeed(text).has_value(); }));
  // Needs a feed (--aperture or --feed): checked with the radiation options.
  o.frequencyOption = design.add_option("--frequency", o.frequency, "Frequency in GHz for the directivity")
                          ->check(positive);
  auto* unit = design.add_option("--unit", o.unit, "Length unit of the design: mm, cm, m or in")
                   ->check(oneOf({"mm", "cm", "m", "in"}, "mm, cm, m or in"));
  o.frequencyOption->needs(unit);
  addDimensionOptions(design, o);
}

// Checks that involve more than one option; throws CLI11's errors.
int64_t checkCombination(const DesignOptions& o) {
  const bool sphere = o.surface == "sphere";
  if (sphere && o.centerOption->count() == 0) throw CLI::RequiredError("--center (with --surface sphere)");
  if (!sphere && o.centerOption->count() > 0) {
    throw CLI::ValidationError("--center", "applies to --surface sphere only");
  }
  checkDimensionOptions(o);
  if (o.stepOption->count() == 0 && o.samplesOption->count() == 0) {
    throw CLI::RequiredError("--step or --samples");
  }
  const int64_t count = o.radiusOption->count() > 0 ? samplesOf(o, o.radius) : 0;
  const std::pair<const char*, const std::string*> files[] = {
      {"--csv", &o.csv}, {"--stl", &o.stl}, {"--svg", &o.svg}, {"--step-file", &o.stepFile}, {"--dxf", &o.dxf}};
  for (std::size_t i = 0; i < std::size(files); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (!files[i].second->empty() && *files[i].second == *files[j].second) {
        throw CLI::ValidationError(files[i].first, std::string("a file other than that of ") +
                                                       files[j].first + " is expected");
      }
    }
  }
  return count;
}

void addDimensionOptions(CLI::App& design, DesignOptions& o) {
  const auto positive = numberWhere("a number above 0", [](double v) { return v > 0.0; });
  o.centerThicknessOption =
      design.add_option("--center-thickness", o.centerThickness, "Thickness of the lens on the axis")
          ->check(positive)
          ->excludes(o.edgeThicknessOption);
  o.apertureDiameterOption =
      design.add_option("--aperture-diameter", o.apertureDiameter, "Diameter of the radiation-side face")
          ->check(positive)
          ->excludes(o.radiusOption);
  o.densityOption = design.add_option("--density", o.density, "Material density in g/cm^3, for the mass")
                        ->check(positive);
  design.add_option("--step-file", o.stepFile, "Write the lens as an exact solid in a STEP file");
  design.add_option("--dxf", o.dxf, "Write the lens's half-section as a DXF outline");
  design.add_option("--origin", o.origin, "Coordinates of STL, STEP and DXF from the feed or the vertex")
      ->check(oneOf({"feed", "vertex"}, "feed or vertex"));
}

void checkDimensionOptions(const DesignOptions& o) {
  if (o.edgeThicknessOption->count() == 0 && o.centerThicknessOption->count() == 0) {
    throw CLI::RequiredError("--edge-thickness or --center-thickness");
  }
  if (o.radiusOption->count() == 0 && o.apertureDiameterOption->count() == 0) {
    throw CLI::RequiredError("--radius or --aperture-diameter");
  }
  if (o.densityOption->count() > 0 && o.unit.empty()) {
    throw CLI::ValidationError("--density", "needs --unit, the unit of the design's lengths");
  }
  if (!o.stepFile.empty() && !stepAvailable()) throw CLI::ValidationError("--step-file", stepUnavailableReason());
}

lens::DimensionGoals dimensionGoalsOf(const DesignOptions& o) {
  lens::DimensionGoals goals;
  goals.shape = lensRequestOf(o);
  const bool centre = o.centerThicknessOption->count() > 0;
  goals.thicknessGoal = centre ? lens::ThicknessGoal::Centre : lens::ThicknessGoal::RimRay;
  goals.thickness = centre ? o.centerThickness : o.edgeThickness;
  const bool aperture = o.apertureDiameterOption->count() > 0;
  goals.widthGoal = aperture ? lens::WidthGoal::ApertureDiameter : lens::WidthGoal::Radius;
  goals.width = aperture ? o.apertureDiameter : o.radius;
  return goals;
}

int64_t samplesOf(const DesignOptions& o, double radius) {
  int64_t count = o.samples;
  if (o.stepOption->count() > 0) {
    count = lens::samplesToRim(radius, o.step);
    if (count < 2 || count > MAX_SAMPLES) {
      throw CLI::ValidationError("--step", "a step giving 2 to " + std::to_string(MAX_SAMPLES) +
                                               " samples over the radius is expected, got " +
                                               std::to_string(count) + " samples");
    }
  }
  if (!o.apertures.empty() && count < 5) {
    throw CLI::ValidationError("--aperture", "a design of at least 5 samples is expected");
  }
  return count;
}

lens::LensRequest lensRequestOf(const DesignOptions& o) {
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

}  // namespace app
