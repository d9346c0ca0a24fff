// The `pattern` subcommand: options into a request, the far-field kernel, the
// writers. A field file that cannot be read is an input/output error (2); one
// that is malformed is refused like a bad option (64, naming the file and the
// line); a file that cannot be written ends with 2, and no file asked for is
// left half written.
#include "app/pattern_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/design_options.h"
#include "app/exit_status.h"
#include "chart/chart.h"
#include "radiation/aperture_field_csv.h"
#include "radiation/far_field.h"
#include "radiation/pattern_writers.h"

namespace app {
namespace {

constexpr double SPEED_OF_LIGHT = 299792458.0;  // m/s
constexpr double MIN_THETA_STEP = 0.001;        // degrees: at most 90001 angles per cut

struct PatternOptions {
  std::string fieldFile, unit, pattern, patternSvg, json;
  double frequencyGhz = 0.0, thetaStep = 0.05;
};

// Writes the whole file beside its target and renames it into place, so the
// target is either the complete new file or untouched. "" on success, else the reason.
std::string writeWhole(const std::string& path, const std::string& bytes) {
  if (path == "-") {
    std::cout << bytes << std::flush;
    return std::cout ? "" : "standard output cannot be written";
  }
  const std::string temporary = path + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return std::strerror(errno);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int writeError = errno;
  if (std::fclose(file) != 0 || !written) {
    const std::string reason = std::strerror(written ? errno : writeError);
    std::remove(temporary.c_str());
    return reason;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    std::remove(temporary.c_str());
    return reason;
  }
  return {};
}

std::optional<std::string> readWholeFile(const std::string& path, std::string& reason) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    reason = "read error";
    return std::nullopt;
  }
  return text.str();
}

void checkFileNames(const PatternOptions& o) {
  const std::pair<const char*, const std::string*> files[] = {
      {"--pattern", &o.pattern}, {"--pattern-svg", &o.patternSvg}, {"--json", &o.json}};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (!files[i].second->empty() && *files[i].second == *files[j].second) {
        throw CLI::ValidationError(files[i].first, std::string("a file other than that of ") + files[j].first +
                                                       " is expected");
      }
    }
  }
}

int runPattern(const PatternOptions& o) {
  checkFileNames(o);
  std::string reason;
  const auto text = readWholeFile(o.fieldFile, reason);
  if (!text) {
    std::cerr << "lensdesign: input/output error: cannot read '" << o.fieldFile << "': " << reason << '\n';
    return EXIT_IO_ERROR;
  }
  const radiation::FieldReading reading = radiation::readApertureFieldCsv(*text);
  if (!reading.error.empty()) {
    throw CLI::ValidationError("--aperture-field", "'" + o.fieldFile + "' " + reading.error);
  }
  const double wavelength = SPEED_OF_LIGHT / (o.frequencyGhz * 1e9) / metresPerUnit(o.unit);
  const std::vector<radiation::FarField> feeds{radiation::farField(reading.field, wavelength, o.thetaStep)};
  const radiation::PatternFigures& figures = feeds.front().figures;

  // With the JSON on standard output the summary goes to standard error.
  std::ostream& summary = o.json == "-" ? std::cerr : std::cout;
  char heading[256];
  std::snprintf(heading, sizeof heading, "Aperture field %s: diameter %.6g %s, %.6g GHz (wavelength %.6g %s)\n",
                o.fieldFile.c_str(), figures.apertureDiameter, o.unit.c_str(), o.frequencyGhz, wavelength,
                o.unit.c_str());
  summary << heading << radiation::figuresSummary(figures) << std::flush;

  std::vector<std::pair<std::string, std::string>> files;
  if (!o.pattern.empty()) files.emplace_back(o.pattern, radiation::patternCsv(feeds));
  if (!o.patternSvg.empty()) files.emplace_back(o.patternSvg, chart::svg(radiation::patternChart(feeds)));
  if (!o.json.empty()) {
    nlohmann::json json = radiation::figuresJson(figures);
    json["frequency_ghz"] = o.frequencyGhz;
    json["unit"] = o.unit;
    json["wavelength"] = wavelength;
    files.emplace_back(o.json, json.dump(2) + "\n");
  }
  for (const auto& [path, bytes] : files) {
    const std::string problem = writeWhole(path, bytes);
    if (!problem.empty()) {
      std::cerr << "lensdesign: input/output error: cannot write '" << path << "': " << problem << '\n';
      return EXIT_IO_ERROR;
    }
  }
  return EXIT_DONE;
}

}  // namespace

void addPatternCommand(CLI::App& cli, int& status) {
  auto* command = cli.add_subcommand("pattern", "Far-field patterns of an aperture field given as CSV");
  auto o = std::make_shared<PatternOptions>();
  const auto positive = numberWhere("a number above 0", [](double v) { return v > 0.0; });
  command->add_option("--aperture-field", o->fieldFile, "CSV of rho,amplitude[,amplitude_h][,phase_deg]")
      ->required()
      ->type_name("FILE");
  command->add_option("--frequency", o->frequencyGhz, "Frequency in GHz")->required()->check(positive);
  command->add_option("--unit", o->unit, "Length unit of rho: mm, cm, m or in")
      ->required()
      ->check(oneOf({"mm", "cm", "m", "in"}, "mm, cm, m or in"));
  command->add_option("--pattern", o->pattern, "Write the cuts as CSV")->type_name("FILE");
  command->add_option("--pattern-svg", o->patternSvg, "Write the cuts as an SVG chart")->type_name("FILE");
  command->add_option("--json", o->json, "Write the figures as JSON (- for standard output)")->type_name("FILE");
  command->add_option("--theta-step", o->thetaStep, "Angle step of the cuts in degrees (default 0.05)")
      ->check(numberWhere("a step from 0.001 to 90 degrees",
                          [](double v) { return v >= MIN_THETA_STEP && v <= 90.0; }));
  command->callback([&status, o] { status = runPattern(*o); });
}

}  // namespace app
