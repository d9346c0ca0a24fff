// The `sweep` subcommand's options, read into a request and the sweep's own options.
#include "app/sweep_options.h"

#include <memory>

#include <CLI/CLI.hpp>

#include "app/design_options.h"
#include "app/sweep_command.h"
#include "app/parameter_options.h"
#include "app/radiation_options.h"

namespace app {

void addSweepCommand(CLI::App& cli, int& status) {
  auto* command = cli.add_subcommand("sweep", "Design a lens at every point of a grid of parameters");
  // These objects are held in shared_ptrs that the callback captures, so they outlive this
  // function while CLI11 writes the parsed values into them.
  auto options = std::make_shared<DesignOptions>();
  auto radiation = std::make_shared<RadiationOptions>();
  auto sweepOptions = std::make_shared<SweepOptions>();
  addParameterDesignOptions(*command, *options, *radiation, false);
  // get_option works only on options that addParameterDesignOptions has already added to this
  // command. It rewords design's descriptions for rows of a sweep.
  command->get_option("--json")->description("Write the rows as JSON (- for standard output)");
  command->get_option("--csv")->description("Write the rows as CSV (- for standard output)");
  command->get_option("--svg")->description("Write the chart of the --plot column as SVG");
  command->get_option("--report")->description(
      "Write the sweep's chart and rows and the design at its best point as one HTML page (needs --plot)");
  // expected(1) with TakeAll gives each --vary a single value and keeps every repeat, so two
  // --vary flags give two entries. Their count of 1 to 3 is checked when the sweep runs, not here.
  command->add_option("--vary", sweepOptions->vary,
                      "A parameter and its values: NAME=START:STOP:COUNT or NAME=V1,V2,... (1 to 3)")
      ->required()
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->add_option("--plot", sweepOptions->plot, "The column the chart (--svg) shows and the best row is of");
  command->add_option("--best", sweepOptions->best, "The best row has the largest (max) or smallest (min) value")
      ->transform(oneOf({"max", "min"}, "max or min"));
  addRunOptions(*command, sweepOptions->run);
  // requestOf reads the command's parsed options only when the callback fires, which is after
  // parsing.
  command->callback([&status, command, options, radiation, sweepOptions] {
    status = runSweep(requestOf(*command, *options, *radiation), *sweepOptions);
  });
}

}  // namespace app
