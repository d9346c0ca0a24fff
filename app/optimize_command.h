// The `optimize` subcommand: the design options, one to four free parameters
// within bounds, a figure to make largest or smallest under constraints; the
// best design is then written like `design` writes one.
#pragma once

#include <string>
#include <vector>

#include "app/parameter_options.h"
#include "pipeline/design_request.h"

namespace app {

struct OptimizeOptions {
  std::string maximize, minimize;
  std::vector<std::string> free, constraints;
  RunOptions run;
};

// Searches for the best design and writes it as `design` would; returns the
// exit status.
int runOptimize(pipeline::DesignRequest request, const OptimizeOptions& options);

}  // namespace app
