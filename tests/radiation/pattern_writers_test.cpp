// The pattern writers: the CSV's blocks, the chart's curves and levels, the JSON's keys.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "radiation/pattern_writers.h"

namespace {

// Builds one feed's far field over three angles, 0, 45 and 90 degrees. The four cut vectors are in
// the CSV's column order: theta, E-plane, H-plane and cross-45. sidelobeH and crossPeak are never
// set, and the JSON test relies on that.
radiation::FarField pattern(double peak) {
  radiation::FarField f;
  f.cuts = {{0.0, 45.0, 90.0}, {peak, peak - 20, peak - 40}, {peak, peak - 21, peak - 41}, {-200.0, peak - 30, peak - 50}};
  f.figures.directivityDbi = peak;
  f.figures.taperEfficiency = 0.75;
  f.figures.hpbwEDeg = 10.0;
  f.figures.hpbwHDeg = 11.0;
  f.figures.sidelobeEDb = -24.64;
  return f;
}

TEST(PatternWriters, CsvHasOneBlockPerFeed) {
  const std::string csv = radiation::patternCsv({pattern(30.0), pattern(20.0)});
  std::istringstream in(csv);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  // A header, then one row per angle for each feed, gives 1 + 3 × 2 = 7 lines. Row 3 is feed 1 at
  // 90 degrees: a peak of 30 less 40, 41 and 50.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "feed,theta_deg,e_plane_dbi,h_plane_dbi,cross_45_dbi");
  EXPECT_EQ(lines[1], "1,0,30.0000,30.0000,-200.0000");
  EXPECT_EQ(lines[3], "1,90,-10.0000,-11.0000,-20.0000");
  EXPECT_EQ(lines[4], "2,0,20.0000,20.0000,-200.0000");
}

TEST(PatternWriters, ChartHasThreeCutsAndAHalfPowerLevelPerFeed) {
  const chart::Chart c = radiation::patternChart({pattern(30.0), pattern(20.0)});
  // Each feed gives three series, E-plane, H-plane and cross-45 in that order. So index 3 is feed
  // 2's E-plane and index 5 is its cross-45 cut.
  ASSERT_EQ(c.series.size(), 6u);
  EXPECT_EQ(c.series[3].name, "Feed 2 E-plane");
  EXPECT_EQ(c.series[5].y, pattern(20.0).cuts.cross45Dbi);
  ASSERT_EQ(c.levels.size(), 2u);
  // The half-power level sits 3 dB under each feed's directivity: 30 − 3 = 27 and 20 − 3 = 17.
  EXPECT_DOUBLE_EQ(c.levels[0].y, 27.0);
  EXPECT_DOUBLE_EQ(c.levels[1].y, 17.0);
  EXPECT_EQ(c.x.unit, "deg");
  EXPECT_EQ(c.y.unit, "dBi");
  EXPECT_DOUBLE_EQ(c.x.high, 90.0);  // a dozen beamwidths of 11 degrees is past 90
  EXPECT_GE(c.y.high, 30.0);
}

TEST(PatternWriters, JsonHoldsEveryFigureAndNullForThoseThatDoNotExist) {
  const auto json = radiation::figuresJson(pattern(30.0).figures);
  EXPECT_DOUBLE_EQ(json.at("directivity_dbi").get<double>(), 30.0);
  EXPECT_DOUBLE_EQ(json.at("taper_efficiency").get<double>(), 0.75);
  EXPECT_DOUBLE_EQ(json.at("hpbw_e_deg").get<double>(), 10.0);
  EXPECT_DOUBLE_EQ(json.at("hpbw_h_deg").get<double>(), 11.0);
  EXPECT_DOUBLE_EQ(json.at("sidelobe_e_db").get<double>(), -24.64);
  // Figures that pattern() never sets still appear as keys, with null values; at() would throw on
  // a missing key.
  EXPECT_TRUE(json.at("sidelobe_h_db").is_null());
  EXPECT_TRUE(json.at("cross_peak_db").is_null());
}

}  // namespace
