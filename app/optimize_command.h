// The `optimize` subcommand: the design options, one to four free parameters
// within bounds, a figure to make largest or smallest under constraints; the
// best design is then written like `design` writes one.
#pragma once

// The parser is declared only: its code is compiled with the command-line files.
namespace CLI {
class App;
}

namespace app {

void addOptimizeCommand(CLI::App& cli, int& status);

}  // namespace app
