// Writers of a radiation analysis: the summary lines of the design command
// and its JSON document. They read values and return text; nothing here opens
// a file.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "lens/lens_synthesis.h"
#include "radiation/analysis.h"
#include "radiation/design_patterns.h"

namespace radiation {

// What the analysis was asked, as the writers name it.
struct BudgetContext {
  const AnalysisRequest* request = nullptr;
  std::string unit;  // the design's length unit (empty without one)
};

// The lines that hold for every feed: the analysis sampling, the matching
// layers, the warnings.
std::string analysisSummary(const Analysis& analysis, const BudgetContext& context);

// The block of one feed: its model, the illumination figures, the budget
// terms, directivity and realised gain (or why they are left out).
std::string feedSummary(const FeedAnalysis& feed, const Analysis& analysis, const BudgetContext& context);

// The lines of a feed's far field: beamwidths, first and peak sidelobes, cross-polar peak.
std::string patternSummary(const PatternFigures& figures);

// The design (printed samples) and the analysis as one JSON document:
// design.{...}, analysis.{...}, feeds[] with feed, budget_db, directivity_dbi,
// gain_dbi (null where left out). Infinite figures are null.
nlohmann::ordered_json designJson(const lens::Design& design, const Analysis& analysis, const BudgetContext& context);

// Adds pattern.{hpbw_e_deg, hpbw_h_deg, sidelobe_e_db, sidelobe_h_db, peak_sidelobe_*,
// cross_peak_db, directivity_dbi, ...} to each entry of feeds[], and the
// field sampling to analysis.
void addPatterns(nlohmann::ordered_json& document, const DesignPatterns& patterns);

}  // namespace radiation
