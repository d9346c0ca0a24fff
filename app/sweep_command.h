// The `sweep` subcommand: the design options, one to three varied parameters,
// and a table (CSV, JSON) and a chart of every point.
#pragma once

#include <string>
#include <vector>

#include "app/parameter_options.h"
#include "pipeline/design_request.h"

namespace app {

struct SweepOptions {
  std::vector<std::string> vary;
  std::string plot, best;
  RunOptions run;
};

// Designs every point of the grid and writes the tables, the chart and the
// report the request names; returns the exit status.
int runSweep(const pipeline::DesignRequest& request, const SweepOptions& options);

}  // namespace app
