// Writers of a design run: the summary the design command prints and its
// JSON document. They read values and return text.
#pragma once

#include <optional>
#include <string>

#include "pipeline/design_request.h"
#include "pipeline/design_run.h"

namespace pipeline {

// The deviations the lens tolerates, with a frequency and a unit; nothing
// without them.
std::optional<lens::Tolerances> tolerancesOf(const DesignRequest& request, const lens::Design& design);

// The lens (or why there is none), its dimensions and, when analysed, the
// budget and far-field figures of every feed (or why there are none).
std::string runSummary(const DesignRequest& request, const DesignRun& run);

// The design, its dimensions, the analysis and the patterns as one JSON
// document (two-space indented, with a final newline); needs a complete,
// analysed run.
std::string runJson(const DesignRequest& request, const DesignRun& run);

}  // namespace pipeline
