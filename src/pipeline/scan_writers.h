// Writers of the scanned beams' figures: the summary's lines, the JSON's
// objects and the pattern grid's CSV. They read values and return text.
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "pipeline/design_run.h"

namespace pipeline {

// Which model a feed's figures come from, and its scanned beam's figures:
// printed only when some feed of the run is off the focus (a run whose
// feeds all stand at the focus prints what it always has).
std::string scanSummary(const DesignRequest& request, const DesignRun& run, std::size_t feed);
// The crossover levels of adjacent beams.
std::string crossoverSummary(const DesignRequest& request, const DesignRun& run);

// "model" and "scan" in each feed's object, "crossovers" at the top.
void addScan(nlohmann::ordered_json& document, const DesignRequest& request, const DesignRun& run);

// feed,theta_deg,phi_deg,co_dbi,cross_dbi: every feed's grid, Ludwig's third
// definition for the x-polarised feed.
std::string patternGridCsv(const ScanAnalysis& scan);

}  // namespace pipeline
