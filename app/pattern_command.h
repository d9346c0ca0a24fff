// The `pattern` subcommand: the far-field patterns of an aperture field read
// from a CSV file.
#pragma once

#include <CLI/CLI.hpp>

namespace app {

// Adds the `pattern` subcommand; when it is chosen and has run, `status` holds
// the exit status it asks for.
void addPatternCommand(CLI::App& cli, int& status);

}  // namespace app
