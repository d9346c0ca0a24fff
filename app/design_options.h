// The options of a lens design, shared by every subcommand that designs a
// lens: the lens, its sampling, the files it writes and the feeds to analyse;
// and the option checks the subcommands have in common.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lens/cos_half_feed.h"
#include "lens/dimensions.h"
#include "lens/lens_synthesis.h"

// The parser is declared only: its code is compiled with the command-line files.
namespace CLI {
class App;
class Option;
class Validator;
}  // namespace CLI

namespace app {

inline constexpr int64_t MAX_SAMPLES = 1000000;
inline constexpr int MAX_SEGMENTS = 100000;
// The largest length an option may give: squares and sums of the lens's
// lengths stay finite in double precision.
inline constexpr double MAX_LENGTH = 1e150;

// The largest design and solid a run may ask for; a fuzzing run lowers them
// so that each input runs quickly.
struct DesignLimits {
  int64_t samples = MAX_SAMPLES;
  int segments = MAX_SEGMENTS;
};

struct DesignOptions {
  DesignLimits limits;
  std::string side, surface = "flat";
  double epsilon = 0.0, radius = 0.0, edgeDistance = 0.0, edgeThickness = 0.0, center = 0.0;
  double step = 0.0;
  int64_t samples = 0;
  std::string csv, stl, svg, report;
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

  // The lens's dimensions as asked for, its mass, its exact solid and
  // section, and where their coordinates start.
  double centerThickness = 0.0, apertureDiameter = 0.0, density = 0.0;
  std::string stepFile, dxf, origin = "feed";
  CLI::Option* radiusOption = nullptr;
  CLI::Option* edgeThicknessOption = nullptr;
  CLI::Option* centerThicknessOption = nullptr;
  CLI::Option* apertureDiameterOption = nullptr;
  CLI::Option* densityOption = nullptr;
};

// Adds the design options to a (sub)command.
void addDesignOptions(CLI::App& design, DesignOptions& options);

// Checks that involve more than one option, once they have been read; throws
// CLI11's errors. Returns the number of samples (0 with --step before the
// radius is known: see samplesOf).
int64_t checkCombination(const DesignOptions& options);

// Adds the options of the dimensions asked for, mass, STEP, DXF and origin.
void addDimensionOptions(CLI::App& design, DesignOptions& options);

// Exactly one of each pair of dimensions; STEP only where the build writes it.
void checkDimensionOptions(const DesignOptions& options);

// The dimensions the options ask for, for lens::solveDimensions.
lens::DimensionGoals dimensionGoalsOf(const DesignOptions& options);

// Samples from the axis to the rim of the given face of that radius: --samples,
// or the least count whose spacing is at most --step; throws past the limits.
int64_t samplesOf(const DesignOptions& options, double radius);

// The lens's shape as the options give it: side, surface, dielectric constant,
// edge distance, centre, and --radius and --edge-thickness as typed. The radius
// and the path parameter of the lens itself come from lens::solveDimensions
// on dimensionGoalsOf(options).
lens::LensRequest lensRequestOf(const DesignOptions& options);

// A feed given as "BW,LEVEL": a beamwidth below 360 degrees (0 or below for
// the isotropic feed) and a level below 0 dB (0 or below for the isotropic
// feed) giving a finite feed exponent; or nothing.
std::optional<lens::Feed> readFeed(const std::string& text);
// What a feed text should have been, or empty when it is a feed.
std::string feedRefusal(const std::string& text);

// Metres in one unit of the design (mm, cm, m, in).
double metresPerUnit(const std::string& unit);

// The whole text as a finite double, or as a whole number; or nothing.
std::optional<double> readNumber(const std::string& text);
std::optional<int64_t> readWhole(const std::string& text);

// Validators whose failure reads "--option: <expected> is expected, got '<text>'".
CLI::Validator expecting(const std::string& expected, std::function<bool(const std::string&)> ok);
// The same with what is expected told from the text (empty: accepted).
CLI::Validator expectingWhat(std::function<std::string(const std::string&)> expected);
CLI::Validator numberWhere(const std::string& expected, std::function<bool(double)> accept);
// A number as numberWhere, and a length no larger than MAX_LENGTH.
CLI::Validator lengthWhere(const std::string& expected, std::function<bool(double)> accept);
CLI::Validator wholeBetween(int64_t low, int64_t high);
CLI::Validator oneOf(std::vector<std::string> words, const std::string& expected);

}  // namespace app
