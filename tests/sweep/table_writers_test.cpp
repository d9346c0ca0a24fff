// The rows as CSV and JSON: read back by an outside parser, every number to
// the last bit, a missing figure empty or null, texts quoted as each format asks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "sweep/table_writers.h"

namespace {

// Two parameter columns, a feed column, a status column and three figures. A header joins name and
// unit with an underscore, and a figure with an empty unit keeps its bare name (f_over_d).
sweep::TableLayout layout() {
  sweep::TableLayout l;
  l.parameters = {"radius_mm", "eps"};
  l.feeds = true;
  l.figures = {{"center_thickness", "mm"}, {"f_over_d", ""}, {"gain", "dbi"}};
  return l;
}

// A NaN figure is a missing one: an empty CSV field and a JSON null.
const double NONE = std::numeric_limits<double>::quiet_NaN();

TEST(TableWriters, CsvHeaderRowsAndQuoting) {
  const auto l = layout();
  std::string csv = sweep::csvHeader(l);
  // The arguments are the parameter values, the feed number and the row; 1/3 is printed with 16
  // digits, enough to read back the same double.
  sweep::appendCsvRow(csv, std::vector<double>{50, 2.1}, 1, {"ok", {0.1, 1.0 / 3.0, 27.5}});
  // A status holding a comma or quotes is wrapped in quotes with each inner quote doubled, and the
  // three missing figures leave three empty fields.
  sweep::appendCsvRow(csv, std::vector<double>{50, 2.2}, 2, {"no lens, \"faces\" cross", {NONE, NONE, NONE}});
  EXPECT_EQ(csv,
            "radius_mm,eps,feed,status,center_thickness_mm,f_over_d,gain_dbi\n"
            "50,2.1,1,ok,0.1,0.3333333333333333,27.5\n"
            "50,2.2,2,\"no lens, \"\"faces\"\" cross\",,,\n");
}

TEST(TableWriters, JsonReadsBackBitForBit) {
  const auto l = layout();
  // Each value changes if printed with too few digits: 0.1 + 0.2 is not 0.3, and nextafter(1, 2)
  // differs from 1 only in the last bit.
  const double awkward[] = {0.1 + 0.2, 1e-300, -123456.789e10, std::nextafter(1.0, 2.0)};
  std::string json = sweep::jsonHead(l);
  // first is true only for the first row appended.
  bool first = true;
  for (double value : awkward) {
    sweep::appendJsonRow(json, l, std::vector<double>{value, 2.0}, 1, {"ok", {value, NONE, -value}}, first);
    first = false;
  }
  sweep::BestRow best{"gain_dbi", {awkward[0], 2.0}, 1, {"ok", {awkward[0], NONE, -awkward[0]}}};
  // The tail records 4 points, an incomplete run and the best row.
  json += sweep::jsonTail(l, 4, false, best);
  const auto document = nlohmann::json::parse(json);
  EXPECT_EQ(document["complete"], false);
  EXPECT_EQ(document["points"], 4);
  EXPECT_EQ(document["columns"].size(), 7u);
  ASSERT_EQ(document["rows"].size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& row = document["rows"][i];
    EXPECT_EQ(row["radius_mm"].get<double>(), awkward[i]);
    EXPECT_EQ(row["gain_dbi"].get<double>(), -awkward[i]);
    EXPECT_TRUE(row["f_over_d"].is_null());
    EXPECT_EQ(row["status"], "ok");
  }
  EXPECT_EQ(document["best"]["column"], "gain_dbi");
  EXPECT_EQ(document["best"]["row"]["radius_mm"].get<double>(), awkward[0]);
  // With no rows, a complete run and an empty best row, the document still parses and best is
  // null.
  EXPECT_TRUE(nlohmann::json::parse(sweep::jsonHead(l) + sweep::jsonTail(l, 0, true, {}))["best"].is_null());
}

// A column is found by its name with hyphens or underscores, with or without its unit suffix, and
// -1 means no match. Gain counts as better when higher; thickness and mass do not.
TEST(TableWriters, FindsColumnsAndWhichWayIsBetter) {
  const std::vector<sweep::Column> columns = {{"center_thickness", "mm"}, {"gain", "dbi"}, {"mass", "g"}};
  EXPECT_EQ(sweep::columnIndex(columns, "center-thickness"), 0);
  EXPECT_EQ(sweep::columnIndex(columns, "center_thickness_mm"), 0);
  EXPECT_EQ(sweep::columnIndex(columns, "gain"), 1);
  EXPECT_EQ(sweep::columnIndex(columns, "gain_dbi"), 1);
  EXPECT_EQ(sweep::columnIndex(columns, "volume"), -1);
  EXPECT_FALSE(sweep::higherIsBetter(columns[0]));
  EXPECT_TRUE(sweep::higherIsBetter(columns[1]));
  EXPECT_FALSE(sweep::higherIsBetter(columns[2]));
}

}  // namespace
