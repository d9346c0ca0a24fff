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
#include "pipeline/design_request.h"

// The parser is declared only: its code is compiled with the command-line files.
namespace CLI {
class App;
class Validator;
}  // namespace CLI

namespace app {

using pipeline::DesignLimits;
using pipeline::MAX_SAMPLES;
using pipeline::MAX_SEGMENTS;
// The largest length an option may give: squares and sums of the lens's
// lengths stay finite in double precision.
inline constexpr double MAX_LENGTH = 1e150;

// The design options as the parser reads them.
struct DesignOptions {
  DesignLimits limits;
  std::string side, surface = "flat";
  double epsilon = 0.0, radius = 0.0, edgeDistance = 0.0, edgeThickness = 0.0, center = 0.0;
  double step = 0.0;
  int64_t samples = 0;
  std::string csv, stl, svg, report, threeMf;
  int segments = 0;
  std::string stlUnit = "mm";
  double scale = 1.0;
  int64_t rays = 0;
  std::vector<std::string> apertures;
  double frequency = 0.0;
  std::string unit;
  double centerThickness = 0.0, apertureDiameter = 0.0, density = 0.0;
  std::string stepFile, dxf, origin = "feed";
  std::string name, project, material;
  double tolerance = 0.0;
  std::string rim = "ray", flange;
  std::string drawing, profileTable, sheet = "A4", drawingScale;
  double profileStep = 0.0;
};

// Adds the `design` subcommand to the command line; when it is chosen and has
// run, `status` holds the exit status it asks for.
void addDesignCommand(CLI::App& cli, int& status, DesignLimits limits = {});

// Adds the design options to a (sub)command.
void addDesignOptions(CLI::App& design, DesignOptions& options);

struct RadiationOptions;

// The one request the parsed options describe (feed tables not yet read:
// pipeline::readFeedTables), with every option as given, for the report.
pipeline::DesignRequest requestOf(const CLI::App& command, const DesignOptions& options,
                                  const RadiationOptions& radiation);

// Throws the command line's error for a refusal of the request.
[[noreturn]] void throwRefusal(const pipeline::Refusal& refusal);

// Whether the option was given on the command line.
bool given(const CLI::App& command, const std::string& option);

// A feed given as "BW,LEVEL": a beamwidth below 360 degrees (0 or below for
// the isotropic feed) and a level below 0 dB (0 or below for the isotropic
// feed) giving a finite feed exponent; or nothing.
std::optional<lens::Feed> readFeed(const std::string& text);
// A flange given as "WIDTH,THICKNESS[,POSITION]": a width above 0, a
// thickness above 0, the mounting face's distance from the feed; or nothing.
std::optional<lens::Flange> readFlange(const std::string& text);

// What a feed text should have been, or empty when it is a feed.
std::string feedRefusal(const std::string& text);

using pipeline::metresPerUnit;

// Validators whose failure reads "--option: <expected> is expected, got '<text>'".
CLI::Validator expecting(const std::string& expected, std::function<bool(const std::string&)> ok);
// The same with what is expected told from the text (empty: accepted).
CLI::Validator expectingWhat(std::function<std::string(const std::string&)> expected);
CLI::Validator numberWhere(const std::string& expected, std::function<bool(double)> accept);
// A frequency in GHz the analyses can compute at.
CLI::Validator frequencyRange();
// A number as numberWhere, and a length no larger than MAX_LENGTH.
CLI::Validator lengthWhere(const std::string& expected, std::function<bool(double)> accept);
CLI::Validator wholeBetween(int64_t low, int64_t high);
CLI::Validator oneOf(std::vector<std::string> words, const std::string& expected);
// A name, project or material: pipeline::isLabelText.
CLI::Validator labelText();
// A file's name: an empty one names no file and is refused, not ignored.
CLI::Validator fileName();

}  // namespace app
