// The `pattern` subcommand's options, read into the pattern's request.
#include "app/pattern_options.h"

#include <memory>

#include <CLI/CLI.hpp>

#include "app/design_options.h"
#include "app/pattern_command.h"

namespace app {

// The `status` variable is captured by reference in the callback, so it must outlive the parsing
// that runs the callback.
void addPatternCommand(CLI::App& cli, int& status) {
  auto* command = cli.add_subcommand("pattern", "Far-field patterns of an aperture field given as CSV");
  // The options live in a shared pointer that the callback copies. This keeps them alive after
  // this function returns, while the parser still writes into them through the references
  // add_option keeps.
  auto o = std::make_shared<PatternOptions>();
  command->add_option("--aperture-field", o->fieldFile, "CSV of rho,amplitude[,amplitude_h][,phase_deg]")
      ->required()
      ->type_name("FILE")
      ->transform(fileName());
  command->add_option("--frequency", o->frequencyGhz, "Frequency in GHz")->required()->transform(frequencyRange());
  command->add_option("--unit", o->unit, "Length unit of rho: mm, cm, m or in")
      ->required()
      ->transform(oneOf({"mm", "cm", "m", "in"}, "mm, cm, m or in"));
  command->add_option("--pattern", o->pattern, "Write the cuts as CSV (- for standard output)")
      ->type_name("FILE")
      ->transform(fileName());
  command->add_option("--pattern-svg", o->patternSvg, "Write the cuts as an SVG chart (- for standard output)")
      ->type_name("FILE")
      ->transform(fileName());
  command->add_option("--json", o->json, "Write the figures as JSON (- for standard output)")
      ->type_name("FILE")
      ->transform(fileName());
  // The lower bound is MIN_THETA_STEP, the smallest step the pattern command accepts.
  command->add_option("--theta-step", o->thetaStep, "Angle step of the cuts in degrees (default 0.05)")
      ->transform(numberWhere("a step from 0.001 to 90 degrees",
                          [](double v) { return v >= MIN_THETA_STEP && v <= 90.0; }));
  // This runs only when `pattern` is the subcommand chosen, once its options have been parsed and
  // checked.
  command->callback([&status, o] { status = runPattern(*o); });
}

}  // namespace app
