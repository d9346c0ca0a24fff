// The `pattern` subcommand: options into a request, the far-field kernel, the
// writers. A field file that cannot be read is an input/output error (2); one
// that is malformed is refused like a bad option (64, naming the file and the
// line); a file that cannot be written ends with 2, an interrupt with 128 +
// the signal, and every file asked for is whole or untouched.
#include "app/pattern_command.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/design_options.h"
#include "app/output_run.h"
#include "chart/chart.h"
#include "files/exit_status.h"
#include "files/messages.h"
#include "files/output_files.h"
#include "files/stop_signals.h"
#include "files/whole_file.h"
#include "numeric/constants.h"
#include "radiation/aperture_field_csv.h"
#include "radiation/far_field.h"
#include "radiation/pattern_writers.h"

namespace app {
namespace {

// One file, one role: no output written twice, nor over the field it reads,
// and standard output for one of them at most. Claimed before any work.
void claimPatternOutputs(files::OutputFiles& files, const PatternOptions& o) {
  try {
    files.claimInput(fileOf("--aperture-field"), o.fieldFile);
    files.claim(fileOf("--pattern"), o.pattern, files::Content::Text);
    files.claim(fileOf("--pattern-svg"), o.patternSvg, files::Content::Text);
    files.claim(fileOf("--json"), o.json, files::Content::Text);
  } catch (const files::OutputRefusal& refusal) {
    throw Refused(refusal.what());
  }
}

// A field too many wavelengths across for the far field in reasonable time,
// refused before any table is made.
void refuseTooLarge(const PatternOptions& o, const radiation::ApertureField& field, double wavelength) {
  const std::string problem = radiation::electricalSizeProblem(field, wavelength);
  if (problem.empty()) return;
  char frequency[64];
  std::snprintf(frequency, sizeof frequency, "%.6g", o.frequencyGhz);
  throw Refused("--frequency", text::quoted(o.fieldFile) + " at " + frequency + " GHz: " + problem);
}

// Reads the field, computes its far field and writes the files asked for.
int patternAndWrite(const PatternOptions& o, files::OutputFiles& files) {
  claimPatternOutputs(files, o);
  const files::WholeFile field = files::readWholeFile(o.fieldFile);
  if (!field.read()) {
    throw files::StopRun(files::EXIT_IO_ERROR, "cannot read " + text::quoted(o.fieldFile) + ": " + field.reason);
  }
  const radiation::FieldReading reading = radiation::readApertureFieldCsv(field.bytes);
  if (!reading.error.empty()) {
    // The line quoted may hold any byte: shown escaped, as the file's name is.
    throw Refused("--aperture-field", text::quoted(o.fieldFile) + " " + text::escaped(reading.error));
  }
  const double wavelength = numeric::SPEED_OF_LIGHT / (o.frequencyGhz * 1e9) / metresPerUnit(o.unit);
  refuseTooLarge(o, reading.field, wavelength);
  const auto stopRequested = [] { return files::pendingStopSignal() != 0; };
  const std::vector<radiation::FarField> feeds{
      radiation::farField(reading.field, wavelength, o.thetaStep, stopRequested)};
  const radiation::PatternFigures& figures = feeds.front().figures;
  if (!std::isfinite(figures.directivityDbi) || !std::isfinite(figures.taperEfficiency)) {
    throw files::StopRun(files::EXIT_NO_LENS, "'" + o.fieldFile + "': no directivity can be computed for a field " +
                                                  "this small against the wavelength");
  }
  files.throwIfStopped();

  // With a file on standard output the summary goes to standard error.
  files.summary() << fmt::format("Aperture field {}: diameter {:.6g} {}, {:.6g} GHz (wavelength {:.6g} {})\n",
                                 text::escaped(o.fieldFile), figures.apertureDiameter, o.unit, o.frequencyGhz,
                                 wavelength, o.unit)
                  << radiation::figuresSummary(figures);

  if (!o.pattern.empty()) {
    files.write(fileOf("--pattern"), [&](std::ostream& out) { out << radiation::patternCsv(feeds); });
  }
  if (!o.patternSvg.empty()) {
    files.write(fileOf("--pattern-svg"),
                [&](std::ostream& out) { out << chart::svg(radiation::patternChart(feeds)); });
  }
  if (!o.json.empty()) {
    nlohmann::json json = radiation::figuresJson(figures);
    json["frequency_ghz"] = o.frequencyGhz;
    json["unit"] = o.unit;
    json["wavelength"] = wavelength;
    files.write(fileOf("--json"), [&](std::ostream& out) { out << json.dump(2) << '\n'; });
  }
  files.commit();
  return files::EXIT_DONE;
}

}  // namespace

int runPattern(const PatternOptions& o) {
  return runWithOutputFiles([&](files::OutputFiles& files) { return patternAndWrite(o, files); });
}

}  // namespace app
