#include "pipeline/design_request.h"

#include <array>
#include <utility>

namespace pipeline {

bool GivenOptions::has(std::string_view name) const {
  for (const GivenOption& option : options) {
    if (option.name == name) return option.given;
  }
  return false;
}

void GivenOptions::set(std::string_view name, const std::string& value) {
  for (GivenOption& option : options) {
    if (option.name != name) continue;
    option.values = {value};
    option.given = true;
    return;
  }
}

std::vector<std::string>* GivenOptions::valuesOf(std::string_view name) {
  for (GivenOption& option : options) {
    if (option.name == name) return &option.values;
  }
  return nullptr;
}

double metresPerUnit(const std::string& unit) {
  if (unit == "mm") return 1e-3;
  if (unit == "cm") return 1e-2;
  if (unit == "in") return 0.0254;
  return 1.0;
}

double centimetresPerUnit(const DesignRequest& request) { return 100.0 * metresPerUnit(request.unit); }

bool hasFeeds(const DesignRequest& request) { return !request.analysis.feeds.empty(); }

bool withGain(const DesignRequest& request) {
  return hasFeeds(request) && request.analysis.frequencyGHz.has_value() && request.analysis.metresPerUnit.has_value();
}

bool withPatterns(const DesignRequest& request) { return withGain(request) && request.patternStepDeg.has_value(); }

bool wantsAnalysis(const DesignRequest& request) { return hasFeeds(request) || !request.outputs.json.empty(); }

int64_t sampleCount(const DesignRequest& request, double radius) {
  return request.step ? lens::samplesToRim(radius, *request.step) : request.samples;
}

namespace {

Refusal required(std::string what) { return {Refusal::Kind::Required, std::move(what), ""}; }
Refusal invalid(std::string option, std::string expected) {
  return {Refusal::Kind::Invalid, std::move(option), std::move(expected)};
}

std::optional<Refusal> shapeRefusal(const DesignRequest& r) {
  const bool sphere = r.lens.shape.surface == lens::Surface::Sphere;
  const bool centre = r.given.has("--center");
  if (sphere && !centre) return required("--center (with --surface sphere)");
  if (!sphere && centre) return invalid("--center", "applies to --surface sphere only");
  if (!r.given.has("--edge-thickness") && !r.given.has("--center-thickness")) {
    return required("--edge-thickness or --center-thickness");
  }
  if (!r.given.has("--radius") && !r.given.has("--aperture-diameter")) {
    return required("--radius or --aperture-diameter");
  }
  if (r.density && r.unit.empty()) return invalid("--density", "needs --unit, the unit of the design's lengths");
  return std::nullopt;
}

// Options that only a feed gives a meaning to; files that would be one file.
std::optional<Refusal> radiationRefusal(const DesignRequest& r) {
  if (!hasFeeds(r)) {
    for (const char* name : {"--frequency", "--loss-tangent", "--matching"}) {
      if (r.given.has(name)) return Refusal{Refusal::Kind::Requires, name, "--aperture or --feed"};
    }
  }
  const std::array<std::pair<const char*, const std::string*>, 6> files = {{{"--csv", &r.outputs.csv},
                                                                            {"--stl", &r.outputs.stl},
                                                                            {"--svg", &r.outputs.svg},
                                                                            {"--json", &r.outputs.json},
                                                                            {"--pattern", &r.outputs.pattern},
                                                                            {"--pattern-svg", &r.outputs.patternSvg}}};
  for (std::size_t i = 3; i < files.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (!files[i].second->empty() && *files[i].second == *files[j].second) {
        return invalid(files[i].first, std::string("a file other than that of ") + files[j].first + " is expected");
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Refusal> samplingRefusal(const DesignRequest& r, double radius) {
  const int64_t count = sampleCount(r, radius);
  if (r.step && (count < 2 || count > r.limits.samples)) {
    return invalid("--step", "a step giving 2 to " + std::to_string(r.limits.samples) +
                                 " samples over the radius is expected, got " + std::to_string(count) + " samples");
  }
  if (r.apertureFeeds && count < 5) return invalid("--aperture", "a design of at least 5 samples is expected");
  return std::nullopt;
}

std::optional<Refusal> validate(const DesignRequest& r) {
  if (auto refusal = shapeRefusal(r)) return refusal;
  if (r.lens.widthGoal == lens::WidthGoal::Radius) {
    if (auto refusal = samplingRefusal(r, r.lens.width)) return refusal;
  }
  return radiationRefusal(r);
}

}  // namespace pipeline
