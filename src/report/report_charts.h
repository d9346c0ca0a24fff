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

// The pattern chart fitted to its beam: the angles to three times the widest
// first null of the co-polar cuts (the main beam and the first sidelobes), the
// levels from a round 5 dB above the peak to below the first sidelobes and
// the cross-polar peak (20 to 80 dB); unchanged where a cut has no null. Its curves are
// the aperture's directivity, without the losses, and are labelled so.
chart::Chart beamChart(chart::Chart patterns);

// The budget as bars: from the directivity down through each loss to the
// realised gain when both are known, else each term from 0 dB.
chart::BarChart budgetChart(const FeedReport& feed);

}  // namespace report
