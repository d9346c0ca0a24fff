// The `sweep` subcommand: the design options, one to three varied parameters,
// and a table (CSV, JSON) and a chart of every point.
#pragma once

#include <CLI/CLI.hpp>

namespace app {

void addSweepCommand(CLI::App& cli, int& status);

}  // namespace app
