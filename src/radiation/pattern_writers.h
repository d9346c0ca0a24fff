// Writers of far-field patterns: the CSV of the cuts, the chart of the cuts,
// the figures as JSON and as the summary's lines. Each takes the values
// radiation::farField returned, one per feed, and returns bytes or a value.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "chart/chart.h"
#include "radiation/far_field.h"

namespace radiation {

// `feed,theta_deg,e_plane_dbi,h_plane_dbi,cross_45_dbi`, one block per feed (1, 2, ...).
std::string patternCsv(const std::vector<FarField>& feeds);

// Every feed's E, H and cross-polar cuts on one chart, dBi against degrees,
// with each feed's half-power level (its peak less 3 dB) marked; the angles
// shown reach about a dozen beamwidths (all 90 degrees for a wide beam).
chart::Chart patternChart(const std::vector<FarField>& feeds);

// The figures with the keys directivity_dbi, taper_efficiency, hpbw_e_deg,
// hpbw_h_deg, sidelobe_e_db, sidelobe_h_db, cross_peak_db (null where a
// figure does not exist) and aperture_diameter.
nlohmann::json figuresJson(const PatternFigures& figures);

// The summary's lines: directivity, taper efficiency, beamwidths, sidelobes, cross-polar peak.
std::string figuresSummary(const PatternFigures& figures);

}  // namespace radiation
