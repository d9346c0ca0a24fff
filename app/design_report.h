// The report page of a design run: the options as given, the lens's
// dimensions, each feed's figures and the files written, gathered into the
// plain value the report module turns into a page.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "lens/lens_synthesis.h"
#include "report/report_page.h"

namespace app {

// The options of a (sub)command as given, in the order it declares them:
// each option used, with its values as typed.
std::vector<report::Option> optionsAsGiven(const CLI::App& command);

// "lensdesign <subcommand> --option value ..." from those options.
std::string commandLine(const CLI::App& command, const std::vector<report::Option>& options);

// The dimensions of a complete design a drawing shows (focal distance, F/D,
// centre and edge thickness, aperture diameter) with their JSON keys.
std::vector<report::Figure> dimensionsOf(const lens::Design& design, const std::string& unit);

// A file of the run, its path relative to the report's folder.
report::WrittenFile writtenFile(const std::string& path, const std::string& reportPath, const std::string& role);

}  // namespace app
