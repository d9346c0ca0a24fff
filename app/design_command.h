// The `design` subcommand: a lens designed from named options, beyond the dialogue.
#pragma once

#include <CLI/CLI.hpp>

namespace app {

// Adds the `design` subcommand to the command line; when it is chosen and has run,
// `status` holds the exit status it asks for.
void addDesignCommand(CLI::App& cli, int& status);

struct DesignOptions;
struct RadiationOptions;
// Designs the lens the parsed options describe, prints its summary and writes
// its files; returns the exit status (optimize writes its optimum this way).
int runDesign(const DesignOptions& options, const RadiationOptions& radiation);

}  // namespace app
