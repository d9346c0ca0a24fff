// The `design` subcommand: a lens designed from named options, beyond the dialogue.
#pragma once

// The parser is declared only: its code is compiled with the command-line files.
namespace CLI {
class App;
}

#include "app/design_options.h"

namespace app {

// Adds the `design` subcommand to the command line; when it is chosen and has run,
// `status` holds the exit status it asks for.
void addDesignCommand(CLI::App& cli, int& status, DesignLimits limits = {});

}  // namespace app
