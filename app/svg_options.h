// The `svg` subcommand's place on the command line.
#pragma once

// The parser is declared only: its code is compiled with the command-line files.
namespace CLI {
class App;
}

namespace app {

// Adds `svg FILE... [-o DIR]`; when it has run, `status` holds its exit status.
void addSvgCommand(CLI::App& cli, int& status);

}  // namespace app
