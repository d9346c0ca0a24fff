/*
 * Checks a DesignRequest against the rules that span several options, and derives a few simple
 * predicates from it. validate runs its checks in a fixed order and returns the first Refusal
 * found: the face and given-once rules, then sampling when the radius is known, frequency needs,
 * work size, the matching body, and last file collisions. An option counts as present when it was
 * typed or when a sweep's parameters supply it (Supplied). Refusals name the option or parameter
 * in the user's own words. samplingRefusal, toleranceRefusal and electricalSizeRefusal are also
 * callable on their own, once the run knows the lens's radius, size or aperture.
 */
#include "pipeline/design_request.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "pipeline/matching_body.h"
#include "radiation/design_patterns.h"
#include "radiation/far_field.h"
#include "text/utf8.h"

namespace pipeline {

// A name the command does not declare reads as not given; the first entry with the name decides.
bool GivenOptions::has(std::string_view name) const {
  for (const GivenOption& option : options) {
    if (option.name == name) return option.given;
  }
  return false;
}

// A name the command does not declare is ignored, and nothing is added; any earlier values are
// replaced by the single one.
void GivenOptions::set(std::string_view name, const std::string& value) {
  for (GivenOption& option : options) {
    if (option.name != name) continue;
    option.values = {value};
    option.given = true;
    return;
  }
}

// Null when the command declares no option of that name; the pointer stays valid only while
// options is not resized.
std::vector<std::string>* GivenOptions::valuesOf(std::string_view name) {
  for (GivenOption& option : options) {
    if (option.name == name) return &option.values;
  }
  return nullptr;
}

// Any other unit, including "m" and the empty string, counts as metres.
double metresPerUnit(const std::string& unit) {
  if (unit == "mm") return 1e-3;
  if (unit == "cm") return 1e-2;
  if (unit == "in") return 0.0254;
  return 1.0;
}

// For example, "mm" gives 100 × 1e-3 = 0.1 cm per unit.
double centimetresPerUnit(const DesignRequest& request) { return 100.0 * metresPerUnit(request.unit); }

// The text must come back unchanged from validUtf8. Bytes below 0x20 and DEL (0x7f) are refused,
// while bytes of 0x80 and up pass, so multibyte characters are kept.
bool isLabelText(std::string_view text) {
  if (text.empty() || text.size() > MAX_LABEL_BYTES || text::validUtf8(text) != text) return false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  return true;
}

bool hasFeeds(const DesignRequest& request) { return !request.analysis.feeds.empty(); }

// Gain needs, besides a feed, both a frequency and the analysis's metres-per-unit figure.
bool withGain(const DesignRequest& request) {
  return hasFeeds(request) && request.analysis.frequencyGHz.has_value() && request.analysis.metresPerUnit.has_value();
}

bool withPatterns(const DesignRequest& request) { return withGain(request) && request.patternStepDeg.has_value(); }

// Asking for the JSON document requests the analysis even when there are no feeds.
bool wantsAnalysis(const DesignRequest& request) { return hasFeeds(request) || !request.outputs.json.empty(); }

// Without a step, the given count is used as it stands; it is 0 unless it was set.
int64_t sampleCount(const DesignRequest& request, double radius) {
  return request.step ? lens::samplesToRim(radius, *request.step) : request.samples;
}

namespace {

// A Required refusal carries no expected text.
Refusal required(std::string what) { return {Refusal::Kind::Required, std::move(what), ""}; }
Refusal invalid(std::string option, std::string expected) {
  return {Refusal::Kind::Invalid, std::move(option), std::move(expected)};
}

// The lens options the design command requires, which a parameter may supply instead.
constexpr const char* REQUIRED[] = {"--eps", "--edge-distance"};
// Pairs of which the design takes exactly one, given or supplied.
constexpr std::pair<const char*, const char*> ONE_OF[] = {{"--edge-thickness", "--center-thickness"},
                                                          {"--radius", "--aperture-diameter"}};

// Falls back to the option without its leading "--", so "--edge-distance" becomes "edge-distance"
// when no parameter supplies it.
std::string nameOf(const Supplied& supplied, std::string_view option) {
  for (const auto& [parameterOption, name] : supplied.parameters) {
    if (parameterOption == option) return name;
  }
  return std::string(option.substr(2));
}

// Applies three rules in turn. A supplied parameter must not also be typed; --feed and
// --feed-offset are exempt. Each REQUIRED option must come from one source or the other. Each
// ONE_OF pair must have exactly one member. For example, typing --radius while a parameter
// supplies --aperture-diameter gives a count of 2, and the refusal names both by their parameter
// names.
std::optional<Refusal> givenOnceRefusal(const DesignRequest& r, const Supplied& s) {
  for (const auto& [option, name] : s.parameters) {
    if (option != "--feed" && option != "--feed-offset" && r.given.has(option)) {
      return invalid(s.by, name + " given once is expected, got it also as " + option);
    }
  }
  for (const char* option : REQUIRED) {
    if (!r.given.has(option) && !s.has(option)) {
      return required(std::string(option) + " (or " + s.by + " " + nameOf(s, option) + "=...)");
    }
  }
  for (const auto& [first, second] : ONE_OF) {
    // A member counts once, whether it was typed, supplied or both, so each count is 0, 1 or 2.
    const int count = (r.given.has(first) || s.has(first) ? 1 : 0) + (r.given.has(second) || s.has(second) ? 1 : 0);
    if (count == 0) return required(std::string(first) + " or " + second);
    if (count == 2) {
      return invalid(s.by, "one of " + nameOf(s, first) + " and " + nameOf(s, second) + " is expected, got both");
    }
  }
  return std::nullopt;
}

// A sphere needs --center and other surfaces refuse it; this is checked before the given-once
// rules. A density needs a unit, because the mass is computed in centimetres.
std::optional<Refusal> shapeRefusal(const DesignRequest& r, const Supplied& s) {
  const auto has = [&](std::string_view option) { return r.given.has(option) || s.has(option); };
  const bool sphere = r.lens.shape.surface == lens::Surface::Sphere;
  if (sphere && !has("--center")) return required("--center (with --surface sphere)");
  if (!sphere && has("--center")) return invalid("--center", "applies to --surface sphere only");
  if (auto refusal = givenOnceRefusal(r, s)) return refusal;
  if (r.density && r.unit.empty()) return invalid("--density", "needs --unit, the unit of the design's lengths");
  return std::nullopt;
}

// What a frequency, a loss tangent and the far-field figures need.
std::optional<Refusal> frequencyRefusal(const DesignRequest& r, const Supplied& s) {
  const auto has = [&](std::string_view option) { return r.given.has(option) || s.has(option); };
  // The refusal names --frequency when it was typed, and otherwise the option that supplied it.
  if (has("--frequency") && r.unit.empty()) {
    if (r.given.has("--frequency")) return Refusal{Refusal::Kind::Requires, "--frequency", "--unit"};
    return invalid(s.by, "frequency needs --unit, the unit of the design's lengths");
  }
  // Without a feed, a frequency, loss tangent or matching has nothing to apply to.
  if (!hasFeeds(r)) {
    for (const char* name : {"--frequency", "--loss-tangent", "--matching"}) {
      if (r.given.has(name)) return Refusal{Refusal::Kind::Requires, name, "--aperture or --feed"};
    }
  }
  if (s.patterns && !has("--frequency")) return Refusal{Refusal::Kind::Requires, "--patterns", "--frequency"};
  // A feed off the focus is analysed by physical optics, which needs the wavelength.
  const bool placed = s.has("--feed-offset") || std::any_of(r.analysis.feeds.begin(), r.analysis.feeds.end(),
                                                             [](const radiation::Feed& f) { return !f.atFocus(); });
  if (placed && !has("--frequency")) {
    if (!r.given.has("--feed-offset") && s.has("--feed-offset")) {
      return invalid(s.by, nameOf(s, "--feed-offset") + " needs --frequency, for the feed's figures by physical optics");
    }
    // Names --phase-centre only when that option was typed and --feed-offset was not.
    const char* option = r.given.has("--phase-centre") && !r.given.has("--feed-offset") ? "--phase-centre" : "--feed-offset";
    return Refusal{Refusal::Kind::Requires, option, "--frequency"};
  }
  if (has("--loss-tangent") && !has("--frequency")) {
    return Refusal{Refusal::Kind::Requires, "--loss-tangent", "--frequency"};
  }
  return std::nullopt;
}

// Files that would be one file.
std::optional<Refusal> filesRefusal(const DesignRequest& r) {
  // Files collide when their path strings are equal; different spellings of the same path are not
  // detected.
  const std::array<std::pair<const char*, const std::string*>, 6> files = {{{"--csv", &r.outputs.csv},
                                                                            {"--stl", &r.outputs.stl},
                                                                            {"--svg", &r.outputs.svg},
                                                                            {"--json", &r.outputs.json},
                                                                            {"--pattern", &r.outputs.pattern},
                                                                            {"--pattern-svg", &r.outputs.patternSvg}}};
  // Only --json, --pattern and --pattern-svg are compared, each against every entry before it. For
  // example, --csv a.txt with --json a.txt is refused on --json.
  for (std::size_t i = 3; i < files.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (!files[i].second->empty() && *files[i].second == *files[j].second) {
        return invalid(files[i].first, std::string("a file other than that of ") + files[j].first + " is expected");
      }
    }
  }
  return std::nullopt;
}

// As many feeds, and angles of their cuts, as can be computed in reasonable time.
std::optional<Refusal> workRefusal(const DesignRequest& r) {
  const std::size_t feeds = r.analysis.feeds.size();
  if (feeds > MAX_FEEDS) {
    return invalid("--feed", "at most " + std::to_string(MAX_FEEDS) + " feeds are expected, got " + std::to_string(feeds));
  }
  // A step that is missing, zero, negative or NaN skips the angle count, since the negated
  // comparison also catches NaN.
  if (feeds == 0 || !r.patternStepDeg || !(*r.patternStepDeg > 0.0)) return std::nullopt;
  // With the finest step each feed has 90001 angles, so three feeds give 270003, which is above
  // MAX_CUT_ANGLES and refused.
  const std::size_t angles = feeds * radiation::thetaGrid(*r.patternStepDeg).size();
  if (angles > MAX_CUT_ANGLES) {
    return invalid("--theta-step", "a step giving at most " + std::to_string(MAX_CUT_ANGLES) +
                                       " angles over the cuts of every feed is expected, got " + std::to_string(angles));
  }
  return std::nullopt;
}

// The matching layer made as material: its form and density need a layer,
// grooves a wavelength and a tolerance that draws them.
std::optional<Refusal> matchingBodyRefusal(const DesignRequest& r) {
  // --matching-form and --layer-density each need a matching other than None.
  const bool matching = r.analysis.matching != radiation::Matching::None;
  for (const char* name : {"--matching-form", "--layer-density"}) {
    if (r.given.has(name) && !matching) return Refusal{Refusal::Kind::Requires, name, "--matching"};
  }
  // The remaining checks apply to grooves only.
  if (!r.matchingBody.grooves) return std::nullopt;
  if (r.given.has("--layer-density")) {
    return invalid("--layer-density", "applies to --matching-form layer only (grooves are the lens's material)");
  }
  // The grooves are sized from the wavelength, so they need both a frequency and a unit.
  if (!r.analysis.frequencyGHz || r.unit.empty()) {
    return Refusal{Refusal::Kind::Requires, "--matching-form grooves", "--frequency and --unit"};
  }
  const auto grooves = groovesOf(r);
  // Only a typed tolerance is checked here, and only when groovesOf yields grooves.
  if (grooves && r.solid.tolerance && *r.solid.tolerance > groovesTolerance(*grooves)) {
    char text[200];
    std::snprintf(text, sizeof text, "a tolerance of at most %.6g (a tenth of the grooves' finest feature) is expected, "
                  "got '%.6g'", groovesTolerance(*grooves), *r.solid.tolerance);
    return invalid("--tolerance", text);
  }
  return std::nullopt;
}

}  // namespace

// The aperture is measured in wavelengths; for example, 300 units at a wavelength of 3 units is
// 100 across. The check is skipped when no cuts are asked for.
std::optional<Refusal> electricalSizeRefusal(const DesignRequest& r, double apertureDiameter) {
  if (!withPatterns(r)) return std::nullopt;
  const double wavelength = radiation::wavelengthInUnits(r.analysis);
  const double across = apertureDiameter / wavelength;
  if (across <= radiation::MAX_WAVELENGTHS_ACROSS) return std::nullopt;
  char text[200];
  std::snprintf(text, sizeof text, "a lens at most %.0f wavelengths across for its far-field cuts is expected, got %.6g",
                radiation::MAX_WAVELENGTHS_ACROSS, across);
  return invalid("--frequency", text);
}

std::optional<Refusal> toleranceRefusal(const DesignRequest& r, double overallSize) {
  // Passes when no tolerance was given, or when it is at most the overall size.
  if (!r.solid.tolerance || *r.solid.tolerance <= overallSize) return std::nullopt;
  char text[200];
  std::snprintf(text, sizeof text, "a tolerance of at most the lens's size, %.6g, is expected, got '%.6g'", overallSize,
                *r.solid.tolerance);
  return invalid("--tolerance", text);
}

// A step must yield 2 to limits.samples samples; a count given directly is not bounded here.
// Aperture feeds need at least 5 samples, whether from a step or a count.
std::optional<Refusal> samplingRefusal(const DesignRequest& r, double radius) {
  const int64_t count = sampleCount(r, radius);
  if (r.step && (count < 2 || count > r.limits.samples)) {
    return invalid("--step", "a step giving 2 to " + std::to_string(r.limits.samples) +
                                 " samples over the radius is expected, got " + std::to_string(count) + " samples");
  }
  if (r.apertureFeeds && count < 5) return invalid("--aperture", "a design of at least 5 samples is expected");
  return std::nullopt;
}

bool Supplied::has(std::string_view option) const {
  for (const auto& parameter : parameters) {
    if (parameter.first == option) return true;
  }
  return false;
}

// Sampling is checked here only when no parameters are supplied and the width goal is the radius.
// Otherwise the radius is known only after solving, and run calls samplingRefusal then.
std::optional<Refusal> validate(const DesignRequest& r, const Supplied& s) {
  if (auto refusal = shapeRefusal(r, s)) return refusal;
  if (s.parameters.empty() && r.lens.widthGoal == lens::WidthGoal::Radius) {
    if (auto refusal = samplingRefusal(r, r.lens.width)) return refusal;
  }
  if (auto refusal = frequencyRefusal(r, s)) return refusal;
  if (auto refusal = workRefusal(r)) return refusal;
  if (auto refusal = matchingBodyRefusal(r)) return refusal;
  return filesRefusal(r);
}

}  // namespace pipeline
