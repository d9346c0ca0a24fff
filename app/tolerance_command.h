// The `tolerance` subcommand: the design options, the distributions of the
// varied parameters, a surface error, and a seeded Monte Carlo of the design
// with its statistics and yield.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/parameter_options.h"
#include "pipeline/design_request.h"

namespace app {

struct ToleranceOptions {
  std::vector<std::string> normal, uniform;  // --vary-normal, --vary-uniform
  std::vector<std::string> requirements;     // --require
  std::int64_t trials = 200;
  std::int64_t seed = 1;
  std::optional<double> surfaceRms;
  RunOptions run;
};

// Runs the trials and writes the summary and the tables the request names;
// returns the exit status.
int runTolerance(const pipeline::DesignRequest& request, const ToleranceOptions& options);

}  // namespace app
