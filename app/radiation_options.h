// The options of the radiation analysis on `design`: the feeds (--feed, and
// --aperture as cos-half), the losses through the lens (--loss-tangent,
// --matching) and the JSON document (--json).
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/design_options.h"
#include "radiation/analysis.h"

namespace app {

struct RadiationOptions {
  std::vector<std::string> feeds;
  double lossTangent = 0.0;
  std::string matching;
  std::string json;
  std::string pattern, patternSvg;
  double thetaStep = 0.05;

  CLI::Option* feedOption = nullptr;
  CLI::Option* lossTangentOption = nullptr;
  CLI::Option* matchingOption = nullptr;
};

// Adds the options to a (sub)command that already has the design options.
void addRadiationOptions(CLI::App& design, RadiationOptions& radiation, DesignOptions& options);

// Checks that involve the design options too; throws CLI11's errors.
void checkRadiationCombination(const DesignOptions& options, const RadiationOptions& radiation);

// Whether the far field is asked for: a frequency and a unit with a feed.
bool wantsPatterns(const DesignOptions& options, const RadiationOptions& radiation);

// Whether anything asks for the analysis.
bool wantsAnalysis(const DesignOptions& options, const RadiationOptions& radiation);

// The analysis the options ask for: every --aperture (as cos-half), then every
// --feed, each feed table read from its file. A table that cannot be read
// leaves `ioError` with the message; a malformed one throws CLI11's
// validation error naming the file and line.
radiation::AnalysisRequest analysisRequestOf(const DesignOptions& options, const RadiationOptions& radiation,
                                             std::string& ioError);

}  // namespace app
