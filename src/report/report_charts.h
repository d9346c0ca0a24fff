// The charts of a feed's section of the report, composed from the chart
// module: each returns an SVG document.
#pragma once

#include <string>

#include "report/report_page.h"

namespace report {

// Aperture power in dB against radius (in `unit`).
std::string apertureChart(const FeedReport& feed, const std::string& unit);

// E-, H-plane and cross-polar cuts in dBi against degrees, the -3 dB level marked.
std::string patternChart(const FeedReport& feed);

// The budget as bars: from the directivity down through each loss to the
// realised gain when both are known, else each term from 0 dB.
std::string budgetChart(const FeedReport& feed);

}  // namespace report
