// The numeric design options a sweep varies or an optimisation frees, by the
// names the command line gives them, and how each value changes a design.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sweep/design_case.h"

namespace sweep {

enum class Parameter {
  Eps,
  Radius,
  ApertureDiameter,
  EdgeDistance,
  EdgeThickness,
  CenterThickness,
  Center,
  Frequency,
  LossTangent,
  FeedBeamwidth,
  FeedLevel,
  FeedDx,
  FeedDy,
  FeedDz,
};

// What a parameter's values are measured in: a design length, GHz, degrees,
// dB, or nothing.
enum class Measure { None, Length, Frequency, Degrees, Decibels };

struct ParameterInfo {
  Parameter parameter;
  std::string_view name;      // as on the command line: "edge-thickness"
  std::string_view option;    // the design option it stands for: "--edge-thickness"
  Measure measure;
  std::string_view expected;  // the values it takes, for messages: "a number above 0"
  bool (*accepts)(double);
};

// The parameter of that name, or nothing.
std::optional<Parameter> parameterNamed(std::string_view name);
const ParameterInfo& infoOf(Parameter parameter);

// Every name, comma-separated, for messages.
std::string parameterNames();

// The name with its unit, as a column of a table: "radius_mm", "eps",
// "frequency_ghz", "feed_beamwidth_deg"; lengthUnit empty for plain design units.
std::string columnName(Parameter parameter, const std::string& lengthUnit);

// A feed with its beamwidth or level changed (a table feed has neither and
// stays as it is); feedText is the model text that feed would be read from.
radiation::FeedText feedText(const radiation::Feed& feed, Parameter parameter, double value);
radiation::Feed changedFeed(const radiation::Feed& feed, Parameter parameter, double value);

// The unit of the parameter's values, as in a column name ("mm", "ghz",
// "deg", "db"; empty for eps and loss-tangent, and for lengths without a unit).
std::string unitOf(Parameter parameter, const std::string& lengthUnit);

// Whether the parameter places the feeds (feed-dx, feed-dy, feed-dz).
bool placesFeeds(Parameter parameter);

// Sets the parameter in the design; the feed parameters change every feed:
// feed-dx, feed-dy and feed-dz set that part of every feed's offset from the
// focus, the others kept.
void apply(Parameter parameter, double value, DesignCase& design);

}  // namespace sweep
