// The `design` subcommand: a lens designed from named options, beyond the dialogue.
#pragma once

// The parser is declared only: its code is compiled with the command-line files.
namespace CLI {
class App;
}

#include <optional>

#include "app/design_options.h"
#include "report/report_page.h"

namespace app {

// Adds the `design` subcommand to the command line; when it is chosen and has run,
// `status` holds the exit status it asks for.
void addDesignCommand(CLI::App& cli, int& status, DesignLimits limits = {});

struct RadiationOptions;
// Designs the lens the parsed options describe, prints its summary and writes
// its files (optimize writes its optimum this way); returns the exit status. `command`, when given, is the
// subcommand whose options the report lists as given.
int runDesign(const DesignOptions& options, const RadiationOptions& radiation, const CLI::App* command = nullptr);

// The report of the design the options describe, as `design --report` writes
// it, without printing or writing anything (a sweep's best point); nothing
// where no lens or no analysis exists.
std::optional<report::DesignReport> designReportOf(const DesignOptions& options, const RadiationOptions& radiation);

}  // namespace app
