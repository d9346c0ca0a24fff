// One design as plain values: the lens and the dimensions asked for, its
// sampling, the feeds, frequency and losses, the files wanted and the options
// as the user gave them. Built once from the command line; a sweep's or an
// optimisation's point is a modified copy. Validated in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lens/dimensions.h"
#include "lens/part_outline.h"
#include "radiation/analysis.h"

namespace pipeline {

inline constexpr int64_t MAX_SAMPLES = 1000000;
// Feeds analysed in one design, and angles of the far-field cuts of all of
// them together (one feed at the finest step, 0.001 deg, has 90001): the
// work and the tables grow with both.
inline constexpr std::size_t MAX_FEEDS = 16;
inline constexpr std::size_t MAX_CUT_ANGLES = 200000;
inline constexpr int MAX_SEGMENTS = 100000;
// Samples of a design given neither a step nor a count: a step of a
// hundredth of the radius.
inline constexpr int64_t DEFAULT_SAMPLES = 101;
// Frequencies a design or a field is analysed at, in GHz: beyond them the
// directivity of any lens a length can describe leaves the range of numbers.
inline constexpr double MIN_FREQUENCY_GHZ = 1e-6;
inline constexpr double MAX_FREQUENCY_GHZ = 1e6;
inline constexpr const char* FREQUENCY_RANGE = "a frequency from 1e-6 to 1e6 GHz";
// The densest material there is (osmium) weighs 22.6 g/cm^3.
inline constexpr double MAX_DENSITY = 100.0;

// The largest design and solid a run may ask for; a fuzzing run lowers them
// so that each input runs quickly.
struct DesignLimits {
  int64_t samples = MAX_SAMPLES;
  int segments = MAX_SEGMENTS;
};

// An option as the user gave it, in the order the command declares its
// options; a flag has no values.
struct GivenOption {
  std::string name;
  std::vector<std::string> values;
  bool given = false;
  bool flag = false;
};

// The command and its options as given, for the report; a point of a sweep
// sets the options its parameters stand for.
struct GivenOptions {
  std::string command;  // "design", "optimize", ...
  std::vector<GivenOption> options;

  bool has(std::string_view name) const;
  // Sets an option's one value, as if it had been typed so.
  void set(std::string_view name, const std::string& value);
  std::vector<std::string>* valuesOf(std::string_view name);
};

// The files a design run writes (empty: not asked for).
struct Outputs {
  std::string csv, stl, svg, dxf, stepFile, json, pattern, patternSvg, report;
  std::string threeMf;  // --3mf
  std::string patternGrid;  // --pattern-grid
};

// The meshes' facets around the axis (none: from the tolerance) and the
// STL's coordinate factor and unit ("mm", "cm", "m", "in", or "unit": the
// design's own); where the solids' coordinates start ("feed" or "vertex").
struct SolidOptions {
  std::optional<int> segments;
  double scale = 1.0;
  std::string origin = "feed";
  std::optional<double> tolerance;  // chordal, in the design's unit; default 1e-4 of the aperture diameter
  std::string stlUnit = "mm";
};

// What the part is called, for what and of what it is made: free texts for
// the solids, drawings and report (empty: not given).
inline constexpr std::size_t MAX_LABEL_BYTES = 200;
struct PartLabel {
  std::string name, project, material;
};
// A label's text: 1 to MAX_LABEL_BYTES bytes of valid UTF-8 without control
// characters, so that every file format can carry it.
bool isLabelText(std::string_view text);

// The workshop's files: the drawing sheet (SVG, or PDF through rsvg-convert)
// and the table of the faces' heights (empty: not asked for).
struct WorkshopOutputs {
  std::string drawing, profileTable;
  std::optional<double> profileStep;  // in the design's unit; a fiftieth of the widest rim radius without
  std::string sheet = "A4";           // "A4" or "A3", landscape
  std::string scale;                  // "A:B"; empty: the largest standard scale that fits
};

// The matching layer made as material: grooves instead of a separate body,
// and the layer's density (none: the lens's).
struct MatchingBodyOptions {
  bool grooves = false;
  std::optional<double> density;
};

struct DesignRequest {
  lens::DimensionGoals lens;             // the shape and the dimensions asked for
  std::optional<double> step;            // radial step of the samples, or
  int64_t samples = 0;                   // their number, when no step is given
  std::string unit;                      // "mm", "cm", "m", "in" or empty
  std::optional<double> density;         // g/cm^3, with the unit: the mass
  radiation::AnalysisRequest analysis;   // the feeds (tables read), frequency, losses, matching
  std::vector<std::string> feedNames;    // each feed as given, in the analysis's order
  bool apertureFeeds = false;            // some feed came from --aperture (at least 5 samples)
  std::optional<double> patternStepDeg;  // far-field cuts at this step (needs a frequency and a unit)
  double gridStepDeg = 1.0;              // the pattern grid's step, in (0, 90]
  Outputs outputs;
  WorkshopOutputs workshop;
  SolidOptions solid;
  lens::RimShape rim;                    // the rim band and the flange of the part
  PartLabel part;
  MatchingBodyOptions matchingBody;      // --matching-form, --layer-density
  std::optional<int64_t> rays;           // every K-th ray in the drawings; about ten without
  DesignLimits limits;
  GivenOptions given;
};

// Centimetres in one unit of the design; metres likewise (1 without a unit).
double metresPerUnit(const std::string& unit);
double centimetresPerUnit(const DesignRequest& request);

bool hasFeeds(const DesignRequest& request);
// Directivity and gain: a frequency and a unit with a feed.
bool withGain(const DesignRequest& request);
// The far-field cuts: with gain, and a step asked for.
bool withPatterns(const DesignRequest& request);
// Anything asks for the radiation analysis: a feed, or the JSON document.
bool wantsAnalysis(const DesignRequest& request);

// Samples from the axis to the rim of a given face of that radius: with a
// step the least count whose spacing is at most the step, else the number given.
int64_t sampleCount(const DesignRequest& request, double radius);

// Why a request cannot be designed: the option at fault and what was
// expected, in the command line's words.
struct Refusal {
  enum class Kind { Required, Invalid, Requires } kind = Kind::Invalid;
  std::string option;  // Required: what is required; Requires: the option that needs...
  std::string text;    // Invalid: what was expected; Requires: ...what it needs
};

// Lens values that a sweep's or an optimisation's parameters supply instead
// of options: each parameter's option and name ("--eps", "eps"), and the
// option that gives them ("--vary").
struct Supplied {
  std::string by;
  std::vector<std::pair<std::string, std::string>> parameters;
  bool patterns = false;  // the far-field figures are asked for (--patterns)

  bool has(std::string_view option) const;
};

// The rules that involve more than one option, every one in this place: a
// value given once (as an option or supplied), what a face, a density, a
// frequency and the losses need, files that would be one file; the sampling
// too where the radius is given (else samplingRefusal, once it is known).
std::optional<Refusal> validate(const DesignRequest& request, const Supplied& supplied = {});

// The sampling of a lens of that radius: too few or too many samples.
std::optional<Refusal> samplingRefusal(const DesignRequest& request, double radius);

// The chordal tolerance given for a lens of that overall size (its diameter
// or its length, the larger): a tolerance larger than the lens is no tolerance.
std::optional<Refusal> toleranceRefusal(const DesignRequest& request, double overallSize);

// The far-field cuts of a lens of that aperture diameter (design units): more
// wavelengths across than radiation::MAX_WAVELENGTHS_ACROSS at the frequency.
std::optional<Refusal> electricalSizeRefusal(const DesignRequest& request, double apertureDiameter);

}  // namespace pipeline
