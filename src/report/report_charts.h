// The charts of a feed's section of the report, described for the chart
// module and written by it: each returns an SVG document whose ids carry the
// feed's number, so that several sit on one page.
#pragma once

#include <cstddef>
#include <string>

#include "chart/chart.h"
#include "report/report_page.h"

namespace report {

// Aperture power in dB against radius (in `unit`), E- and H-plane.
chart::Chart apertureChart(const FeedReport& feed, const std::string& unit);

// The budget as bars: from the directivity down through each loss to the
// realised gain when both are known, else each term from 0 dB.
chart::BarChart budgetChart(const FeedReport& feed);

}  // namespace report
