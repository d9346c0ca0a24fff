// The report page of a design run: the options as given, the lens's
// dimensions, each feed's figures and the files written, gathered into the
// plain value the report module turns into a page.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/design_options.h"
#include "app/radiation_options.h"
#include "lens/lens_synthesis.h"
#include "radiation/analysis.h"
#include "radiation/design_patterns.h"
#include "report/report_page.h"

namespace app {

// The options of a (sub)command as given, in the order it declares them:
// each option used, with its values as typed.
std::vector<report::Option> optionsAsGiven(const CLI::App& command);

// "lensdesign <subcommand> --option value ..." from those options.
std::string commandLine(const CLI::App& command, const std::vector<report::Option>& options);

// A file of the run, its path relative to the report's folder.
report::WrittenFile writtenFile(const std::string& path, const std::string& reportPath, const std::string& role);

// What a design run hands to its report; the analysis is null when no feed was asked for.
struct ReportSources {
  const CLI::App* command = nullptr;
  const DesignOptions* options = nullptr;
  const RadiationOptions* radiation = nullptr;
  const lens::Design* design = nullptr;  // complete
  const radiation::Analysis* analysis = nullptr;
  const radiation::DesignPatterns* patterns = nullptr;  // per feed, empty without a unit and frequency
};

// The report of a complete design, with its section drawing (an SVG document).
report::DesignReport designReport(const ReportSources& sources, const std::string& sectionSvg);

}  // namespace app
