// What the sweep and optimize subcommands share: the design options with
// some of them given through a parameter instead, the design case they make,
// the number of threads, and the progress line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>


#include "app/design_options.h"
#include "app/radiation_options.h"
#include "sweep/design_case.h"
#include "sweep/parameters.h"

namespace app {

// Adds the design and radiation options to a subcommand that varies some of
// them: the lens options are no longer required by the parser (a parameter
// may give them), and, unless `lensFiles`, the design's options for the files
// of one lens are left out.
void addParameterDesignOptions(CLI::App& command, DesignOptions& options, RadiationOptions& radiation,
                               bool lensFiles);

struct RunOptions;

// The values a parameter takes: a sweep's axis, an optimisation's bounds.
struct ParameterValues {
  sweep::Parameter parameter;
  std::vector<double> values;
};

// Checks, once parsed, that each lens option is given exactly once, on its
// own or as a parameter, and that each parameter applies to the design
// (center to a spherical face, frequency with a unit, a feed's beamwidth and
// level with a feed model that has them, at values it takes). `option` names
// the parameters' option in messages.
void checkParameters(const pipeline::DesignRequest& request, const RunOptions& run,
                     const std::vector<ParameterValues>& parameters, const std::string& option);

// Adds --jobs, --quiet and --patterns (the cuts' step is the design's --theta-step).
struct RunOptions {
  unsigned jobs = 0;
  bool quiet = false;
  bool patterns = false;
};
void addRunOptions(CLI::App& command, RunOptions& options);

// The line that says a run was stopped by a signal, and its exit status.
int stoppedBySignal(const std::string& what);

// Shows the progress on standard error when it is a terminal and not --quiet:
// one line, rewritten in place.
class ProgressLine {
 public:
  explicit ProgressLine(bool quiet);
  void show(std::size_t done, std::size_t total, double seconds);
  void finish();  // ends the line, if one was shown

 private:
  bool enabled_ = false;
  bool shown_ = false;
};

}  // namespace app
