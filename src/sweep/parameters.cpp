/*
 * Defines the parameters a sweep can vary. Each has a name, the command option it stands for, a
 * measure that chooses its column unit, a text of what it expects, and a check on values. The
 * lookups go by name or by enumerator. apply writes a value into a design in two places: its
 * fields, and its record of given options, so the design reads as if typed with that value. Feed
 * beamwidth and level rebuild each analytic feed and rewrite the --aperture and --feed texts and
 * the feed names. The offset parameters move every feed and rewrite --feed-offset.
 */
#include "sweep/parameters.h"

#include <cmath>
#include <iterator>
#include <variant>
#include <vector>

#include "numeric/number_text.h"

namespace sweep {
namespace {

bool positive(double v) { return v > 0.0; }
bool notNegative(double v) { return v >= 0.0; }
bool aboveOne(double v) { return v > 1.0; }
// Any finite value; NaN and infinities are refused.
bool anyNumber(double v) { return std::isfinite(v); }
bool beamwidth(double v) { return v > 0.0 && v < 360.0; }
bool frequency(double v) { return v >= pipeline::MIN_FREQUENCY_GHZ && v <= pipeline::MAX_FREQUENCY_GHZ; }

// infoOf indexes this array by the enumerator's value, so the rows must keep the enum's order, one
// row per enumerator.
constexpr ParameterInfo PARAMETERS[] = {
    {Parameter::Eps, "eps", "--eps", Measure::None, "a dielectric constant above 1", aboveOne},
    {Parameter::Radius, "radius", "--radius", Measure::Length, "a number above 0", positive},
    {Parameter::ApertureDiameter, "aperture-diameter", "--aperture-diameter", Measure::Length,
     "a number above 0", positive},
    {Parameter::EdgeDistance, "edge-distance", "--edge-distance", Measure::Length, "a number above 0",
     positive},
    {Parameter::EdgeThickness, "edge-thickness", "--edge-thickness", Measure::Length,
     "a number of 0 or more", notNegative},
    {Parameter::CenterThickness, "center-thickness", "--center-thickness", Measure::Length,
     "a number above 0", positive},
    {Parameter::Center, "center", "--center", Measure::Length, "a number", anyNumber},
    {Parameter::Frequency, "frequency", "--frequency", Measure::Frequency, pipeline::FREQUENCY_RANGE,
     frequency},
    {Parameter::LossTangent, "loss-tangent", "--loss-tangent", Measure::None, "a number of 0 or more",
     notNegative},
    {Parameter::FeedBeamwidth, "feed-beamwidth", "--feed", Measure::Degrees,
     "a beamwidth above 0 and below 360 degrees", beamwidth},
    {Parameter::FeedLevel, "feed-level", "--feed", Measure::Decibels, "a level in dB", anyNumber},
    {Parameter::FeedDx, "feed-dx", "--feed-offset", Measure::Length, "a number", anyNumber},
    {Parameter::FeedDy, "feed-dy", "--feed-offset", Measure::Length, "a number", anyNumber},
    {Parameter::FeedDz, "feed-dz", "--feed-offset", Measure::Length, "a number", anyNumber},
};

}  // namespace

radiation::FeedText feedText(const radiation::Feed& feed, Parameter parameter, double value) {
  // The copy keeps the feed's model and file. The value replaces the beamwidth for FeedBeamwidth
  // and the level for every other parameter.
  radiation::FeedText text{feed.model, feed.beamwidthDeg, feed.levelDb, feed.file};
  (parameter == Parameter::FeedBeamwidth ? text.beamwidthDeg : text.levelDb) = value;
  return text;
}

radiation::Feed changedFeed(const radiation::Feed& feed, Parameter parameter, double value) {
  // A table feed is returned unchanged, whatever the value.
  if (feed.model == "table") return feed;
  return radiation::analyticFeed(feedText(feed, parameter, value));
}

// Exact, case-sensitive match, searched in table order; an unknown name gives nothing.
std::optional<Parameter> parameterNamed(std::string_view name) {
  for (const auto& info : PARAMETERS) {
    if (info.name == name) return info.parameter;
  }
  return std::nullopt;
}

const ParameterInfo& infoOf(Parameter parameter) { return PARAMETERS[static_cast<int>(parameter)]; }

// For example "eps, radius, ..." in table order, as used in readAxis's error message.
std::string parameterNames() {
  std::string names;
  for (const auto& info : PARAMETERS) {
    if (!names.empty()) names += ", ";
    names += info.name;
  }
  return names;
}

std::string unitOf(Parameter parameter, const std::string& lengthUnit) {
  switch (infoOf(parameter).measure) {
    case Measure::Length: return lengthUnit;
    case Measure::Frequency: return "ghz";
    case Measure::Degrees: return "deg";
    case Measure::Decibels: return "db";
    case Measure::None: return "";
  }
  // Reached only for a value outside the listed enumerators.
  return "";
}

// For example, feed-beamwidth with any length unit gives "feed_beamwidth_deg", eps gives "eps",
// and radius with "mm" gives "radius_mm".
std::string columnName(Parameter parameter, const std::string& lengthUnit) {
  std::string name(infoOf(parameter).name);
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  const std::string unit = unitOf(parameter, lengthUnit);
  return unit.empty() ? name : name + "_" + unit;
}

namespace {

// The feeds as given, rewritten as if typed with the value: a --aperture's
// other part kept as typed, a --feed's model text in shortest digits (a table
// stays as it is); the feeds' names follow.
void rewriteFeedOptions(Parameter parameter, double value, DesignCase& design) {
  const std::string number = numeric::shortest(value);
  // The names are rebuilt from scratch, aperture feeds first and then --feed feeds, in the order
  // the options hold them.
  design.feedNames.clear();
  if (auto* apertures = design.given.valuesOf("--aperture")) {
    for (auto& text : *apertures) {
      const auto comma = text.find(',');
      // The beamwidth replaces the part before the comma and the level the part after it. For
      // example, "10,-12" with a level of -10 becomes "10,-10".
      text = parameter == Parameter::FeedBeamwidth ? number + text.substr(comma) : text.substr(0, comma + 1) + number;
      design.feedNames.push_back("cos-half:" + text);
    }
  }
  if (auto* feeds = design.given.valuesOf("--feed")) {
    for (auto& text : *feeds) {
      const auto read = radiation::readFeedText(text);
      const auto* model = std::get_if<radiation::FeedText>(&read);
      // A table feed, or text that does not read as a model, stays as typed but still gives its
      // name.
      if (model && model->model != "table") {
        radiation::FeedText changed = *model;
        (parameter == Parameter::FeedBeamwidth ? changed.beamwidthDeg : changed.levelDb) = value;
        text = changed.model + ":" + numeric::shortest(changed.beamwidthDeg) + "," + numeric::shortest(changed.levelDb);
      }
      design.feedNames.push_back(text);
    }
  }
}

// The offsets as given, rewritten as if typed with the value: one
// --feed-offset per feed, in shortest digits.
void rewriteOffsetOptions(DesignCase& design) {
  std::vector<std::string> texts;
  for (const auto& feed : design.analysis.feeds) {
    texts.push_back(numeric::shortest(feed.offset[0]) + "," + numeric::shortest(feed.offset[1]) + "," +
                    numeric::shortest(feed.offset[2]));
  }
  // Without feeds the given options are left untouched.
  if (texts.empty()) return;
  // The option is set first, then its whole list is replaced by one text per feed.
  design.given.set("--feed-offset", texts.front());
  if (auto* offsets = design.given.valuesOf("--feed-offset")) *offsets = texts;
}

void placeFeeds(Parameter parameter, double value, DesignCase& design) {
  const std::size_t axis = parameter == Parameter::FeedDx ? 0 : parameter == Parameter::FeedDy ? 1 : 2;
  // Every feed gets the same coordinate on the chosen axis; its other two coordinates are kept.
  for (auto& feed : design.analysis.feeds) feed.offset[axis] = value;
  rewriteOffsetOptions(design);
}

}  // namespace

bool placesFeeds(Parameter parameter) {
  return parameter == Parameter::FeedDx || parameter == Parameter::FeedDy || parameter == Parameter::FeedDz;
}

void apply(Parameter parameter, double value, DesignCase& design) {
  auto& goals = design.lens;
  // Feed parameters skip this step because several of them share one option; the rewrite functions
  // below write those texts instead.
  if (parameter != Parameter::FeedBeamwidth && parameter != Parameter::FeedLevel && !placesFeeds(parameter)) {
    design.given.set(infoOf(parameter).option, numeric::shortest(value));
  }
  switch (parameter) {
    case Parameter::Eps: goals.shape.epsilon = value; return;
    case Parameter::EdgeDistance: goals.shape.edgeDistance = value; return;
    case Parameter::Center: goals.shape.center = value; return;
    case Parameter::Radius:
      goals.widthGoal = lens::WidthGoal::Radius;
      goals.width = value;
      return;
    case Parameter::ApertureDiameter:
      goals.widthGoal = lens::WidthGoal::ApertureDiameter;
      goals.width = value;
      return;
    case Parameter::EdgeThickness:
      goals.thicknessGoal = lens::ThicknessGoal::RimRay;
      goals.thickness = value;
      return;
    case Parameter::CenterThickness:
      goals.thicknessGoal = lens::ThicknessGoal::Centre;
      goals.thickness = value;
      return;
    case Parameter::Frequency: design.analysis.frequencyGHz = value; return;
    case Parameter::LossTangent: design.analysis.lossTangent = value; return;
    case Parameter::FeedBeamwidth:
    case Parameter::FeedLevel:
      // The feeds are changed before the option texts are rewritten, and a table feed stays as it
      // is in both.
      for (auto& feed : design.analysis.feeds) feed = changedFeed(feed, parameter, value);
      rewriteFeedOptions(parameter, value, design);
      return;
    case Parameter::FeedDx:
    case Parameter::FeedDy:
    case Parameter::FeedDz: placeFeeds(parameter, value, design); return;
  }
}

}  // namespace sweep
