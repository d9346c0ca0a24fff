// The `tolerance` subcommand's options, read into a request and the study's own options.
#include "app/tolerance_options.h"

#include <memory>

#include <CLI/CLI.hpp>

#include "app/design_options.h"
#include "app/parameter_options.h"
#include "app/radiation_options.h"
#include "app/tolerance_command.h"
#include "tolerance/monte_carlo.h"

namespace app {

// The three option sets are held by shared_ptr and captured by the callback, so they outlive this
// function and are still alive when CLI11 runs the callback after parsing has filled them.
void addToleranceCommand(CLI::App& cli, int& status) {
  auto* command = cli.add_subcommand("tolerance", "Run a seeded Monte Carlo of a design's tolerances");
  auto options = std::make_shared<DesignOptions>();
  auto radiation = std::make_shared<RadiationOptions>();
  auto study = std::make_shared<ToleranceOptions>();
  addParameterDesignOptions(*command, *options, *radiation, false);
  // The shared design options include --svg and --report, which this study does not write, so both
  // are removed; CLI11's get_option throws when a name is absent, so both must have been added by
  // the call above.
  for (const char* unused : {"--svg", "--report"}) command->remove_option(command->get_option(unused));
  command->get_option("--json")->description(
      "Write the trials' rows, the statistics and the yields as JSON (- for standard output)");
  command->get_option("--csv")->description("Write one row per trial (and feed) as CSV (- for standard output)");
  // expected(1) with TakeAll makes each occurrence take one NAME=... value and keeps every
  // occurrence, so several parameters can be varied in one run.
  command->add_option("--vary-normal", study->normal, "A parameter drawn from a normal distribution: NAME=MEAN,SD")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->add_option("--vary-uniform", study->uniform, "A parameter drawn uniformly: NAME=LOW,HIGH")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->add_option("--surface-rms", study->surfaceRms,
                      "Random error of a face or the thickness, rms in the design's unit: Ruze's loss on the gain")
      ->transform(lengthWhere("a length of 0 or more", [](double v) { return v >= 0.0; }));
  // Values outside 1 to MAX_TRIALS are refused at parse time, so the study never runs with zero
  // trials.
  command->add_option("--trials", study->trials, "Monte Carlo trials (default 200)")
      ->transform(wholeBetween(1, static_cast<std::int64_t>(tolerance::MAX_TRIALS)));
  // Only negative seeds are refused; 0 is accepted.
  command->add_option("--seed", study->seed, "Seed of the trials' random numbers (default 1)")
      ->transform(wholeBetween(0, INT64_MAX));
  command->add_option("--require", study->requirements,
                      "A bound every feed's figure must meet for the yield: 'FIGURE>=VALUE' or 'FIGURE<=VALUE'")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  addRunOptions(*command, study->run);
  // `status` is captured by reference, so the caller's int must outlive parsing. The request is
  // built here, once all options have been read.
  command->callback([&status, command, options, radiation, study] {
    status = runTolerance(requestOf(*command, *options, *radiation), *study);
  });
}

}  // namespace app
