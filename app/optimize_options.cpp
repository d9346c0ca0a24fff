// The `optimize` subcommand's options, read into a request and the optimize's own options.
#include "app/optimize_options.h"

#include <memory>

#include <CLI/CLI.hpp>

#include "app/design_options.h"
#include "app/optimize_command.h"
#include "app/parameter_options.h"
#include "app/radiation_options.h"

namespace app {

// The options live in shared pointers captured by the callback, so they outlive this function
// until the parser runs the callback after parsing. The true argument keeps the one-lens file
// options.
void addOptimizeCommand(CLI::App& cli, int& status) {
  auto* command = cli.add_subcommand("optimize", "Find the design that makes a figure largest or smallest");
  auto options = std::make_shared<DesignOptions>();
  auto radiation = std::make_shared<RadiationOptions>();
  auto optimizeOptions = std::make_shared<OptimizeOptions>();
  addParameterDesignOptions(*command, *options, *radiation, true);
  command->add_option("--maximize", optimizeOptions->maximize, "The figure to make largest (gain, directivity, ...)");
  command->add_option("--minimize", optimizeOptions->minimize, "The figure to make smallest (mass, center-thickness, ...)");
  // Each --free takes one value, and every occurrence is kept, so each repetition adds a
  // parameter.
  command->add_option("--free", optimizeOptions->free, "A free parameter within bounds: NAME=LOW:HIGH (1 to 4)")
      ->required()
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->add_option("--constraint", optimizeOptions->constraints, "A bound: 'FIGURE<=VALUE' or 'FIGURE>=VALUE'")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  addRunOptions(*command, optimizeOptions->run);
  // status is captured by reference, so the caller's int must outlive parsing; it receives the
  // exit status of runOptimize.
  command->callback([&status, command, options, radiation, optimizeOptions] {
    status = runOptimize(requestOf(*command, *options, *radiation), *optimizeOptions);
  });
}

}  // namespace app
