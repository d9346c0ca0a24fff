// The `pattern` subcommand's place on the command line.
#pragma once

// The parser is declared only: its code is compiled with the command-line files.
namespace CLI {
class App;
}

namespace app {

// Adds the `pattern` subcommand; when it is chosen and has run, `status` holds
// the exit status it asks for.
void addPatternCommand(CLI::App& cli, int& status);

}  // namespace app
