// The `svg` subcommand: SVG pages of existing plot files.
#pragma once

#include <CLI/CLI.hpp>

namespace app {

// Adds `svg FILE... [-o DIR]`; when it has run, `status` holds its exit status.
void addSvgCommand(CLI::App& cli, int& status);

}  // namespace app
