// The `pattern` subcommand: the far-field patterns of an aperture field read
// from a CSV file.
#pragma once

#include <string>

namespace app {

inline constexpr double MIN_THETA_STEP = 0.001;  // degrees: at most 90001 angles per cut

struct PatternOptions {
  std::string fieldFile, unit, pattern, patternSvg, json;
  double frequencyGhz = 0.0, thetaStep = 0.05;
};

// Reads the field, computes its far field and writes the files asked for;
// returns the exit status.
int runPattern(const PatternOptions& options);

}  // namespace app
