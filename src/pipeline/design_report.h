// The report page of a design run: the options as given, the lens's
// dimensions, each feed's figures and the files written, gathered into the
// plain value the report module turns into a page.
#pragma once

#include <string>
#include <vector>

#include "pipeline/design_request.h"
#include "pipeline/design_run.h"
#include "report/report_page.h"

namespace pipeline {

// The options given, each value as typed, in the order the command declares them.
std::vector<report::Option> optionsAsGiven(const GivenOptions& given);

// "lensdesign <subcommand> --option value ..." from those options.
std::string commandLine(const GivenOptions& given);

// A file of the run, its path relative to the report's folder.
report::WrittenFile writtenFile(const std::string& path, const std::string& reportPath, const std::string& role);

// The report of a complete run, with its section drawing (an SVG document);
// `generator` names the program and its version.
report::DesignReport designReport(const DesignRequest& request, const DesignRun& run, const std::string& sectionSvg,
                                  const std::string& generator);

}  // namespace pipeline
