// The `sweep` subcommand: the design options, one to three varied parameters,
// and a table (CSV, JSON) and a chart of every point.
#pragma once

// The parser is declared only: its code is compiled with the command-line files.
namespace CLI {
class App;
}

namespace app {

void addSweepCommand(CLI::App& cli, int& status);

}  // namespace app
