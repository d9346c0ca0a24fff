// The `svg` subcommand: SVG pages of existing plot files.
#pragma once

namespace CLI {
class App;
}

namespace app {

// Adds `svg FILE... [-o DIR]`; when it has run, `status` holds its exit status.
void addSvgCommand(CLI::App& cli, int& status);

}  // namespace app
