// The chart value and its SVG: ticks, where curves and levels land, the
// legend, escaping, and well-formed XML checked by xmllint where installed.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "svg/rendering.h"
#include "temp_folder.h"

namespace {

using chart::Axis;
using chart::Chart;

// Ticks are multiples of the step that lie inside low..high. With step 0 a round step is chosen:
// 0..10 gives 2, -1..48.7 gives 10 starting at 0, and 0..0.7 gives 0.2. An axis of zero width
// keeps its one value.
TEST(ChartTicks, RoundStepsOrTheStepGiven) {
  const struct {
    Axis axis;
    std::vector<double> expected;
  } cases[] = {
      {{"", "", 0.0, 90.0, 10.0}, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
      {{"", "", 0.0, 10.0, 0.0}, {0, 2, 4, 6, 8, 10}},
      {{"", "", -1.0, 48.7, 0.0}, {0, 10, 20, 30, 40}},
      {{"", "", 0.0, 0.7, 0.0}, {0, 0.2, 0.4, 0.6}},
      {{"", "", -45.0, 5.0, 10.0}, {-40, -30, -20, -10, 0}},
      {{"", "", 3.0, 3.0, 0.0}, {3}},
  };
  for (const auto& c : cases) {
    const auto ticks = chart::ticks(c.axis);
    ASSERT_EQ(ticks.size(), c.expected.size()) << c.axis.low << " " << c.axis.high;
    // The 1e-12 tolerance absorbs sums such as 3 × 0.2 that are not exactly 0.6.
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.expected[i], 1e-12);
  }
}

// The title holds & and < to test escaping. The NaN x splits the first curve, the second curve has
// no name, and the one level sits at -3.
Chart sample() {
  Chart c;
  c.title = "Gain & loss <dB>";
  c.x = {"Angle", "deg", 0.0, 10.0, 0.0};
  c.y = {"Gain", "dBi", -20.0, 20.0, 0.0};
  c.series.push_back({"first", "#123456", chart::Dash::Solid, {0.0, 5.0, NAN, 10.0}, {20.0, 0.0, 1.0, -20.0}});
  c.series.push_back({"", "", chart::Dash::Dashed, {0.0, 10.0}, {0.0, 0.0}});
  c.levels.push_back({-3.0, "-3 dB"});
  return c;
}

// Returns the first capture group of each match, in order.
std::vector<std::string> all(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1]);
  }
  return found;
}

// Frame of an 800 x 500 chart: left 70, right 20, top 40, bottom 55 pixels.
TEST(ChartSvg, CurvesAndLevelsLandWhereTheAxesSay) {
  const std::string svg = chart::svg(sample());
  const auto px = [](double x) { return 70.0 + x / 10.0 * 710.0; };
  // The plot spans 710 px from x = 70 and 405 px from y = 40, with y inverted. For example, 20 dBi
  // lands at 40 and -3 dBi at 40 + 23/40 × 405 = 272.875.
  const auto py = [](double y) { return 40.0 + (20.0 - y) / 40.0 * 405.0; };
  const auto lines = all(svg, "<polyline[^>]*stroke=\"#123456\"[^>]*points=\"([^\"]*)\"");
  // The point that is not finite breaks the first curve in two.
  ASSERT_EQ(lines.size(), 2u);
  double x1, y1, x2, y2;
  // The first piece holds exactly (0,20) and (5,0). The NaN point is dropped rather than drawn.
  ASSERT_EQ(std::sscanf(lines[0].c_str(), "%lf,%lf %lf,%lf", &x1, &y1, &x2, &y2), 4);
  EXPECT_NEAR(x1, px(0), 0.01);
  EXPECT_NEAR(y1, py(20), 0.01);
  EXPECT_NEAR(x2, px(5), 0.01);
  EXPECT_NEAR(y2, py(0), 0.01);
  ASSERT_EQ(std::sscanf(lines[1].c_str(), "%lf,%lf", &x1, &y1), 2);
  EXPECT_NEAR(x1, px(10), 0.01);
  EXPECT_NEAR(y1, py(-20), 0.01);
  // The level spans the frame at its height, dashed, with its label.
  const auto level = all(svg, "<line x1=\"70\" y1=\"([^\"]*)\" x2=\"780\" y2=\"[^\"]*\" stroke=\"#555\"");
  ASSERT_EQ(level.size(), 1u);
  EXPECT_NEAR(std::stod(level[0]), py(-3), 0.01);
  EXPECT_NE(svg.find(">-3 dB</text>"), std::string::npos);
}

TEST(ChartSvg, LegendNamesOnlyNamedCurvesAndTextIsEscaped) {
  const std::string svg = chart::svg(sample());
  EXPECT_NE(svg.find(">first</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Gain &amp; loss &lt;dB&gt;</text>"), std::string::npos);
  chart::Chart hostile = sample();
  // The apostrophe becomes &#39; and control byte \x01 is dropped. The lone byte \xe9 is not valid
  // UTF-8, so it becomes the replacement character U+FFFD, encoded EF BF BD.
  hostile.title = "it's\x01 caf\xe9";
  EXPECT_NE(chart::svg(hostile).find(">it&#39;s caf\xef\xbf\xbd</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Angle (deg)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Gain (dBi)</text>"), std::string::npos);
  // Among the <line> elements, exactly one uses the first curve's colour.
  EXPECT_EQ(all(svg, "(<line x1=\"[^\"]*\" y1=\"[^\"]*\" x2=\"[^\"]*\" y2=\"[^\"]*\" stroke=\"#123456\")").size(), 1u);
  EXPECT_EQ(svg.find("<image"), std::string::npos);  // text only
}

TEST(ChartSvg, IsWellFormedXml) {
  // Skipped where xmllint is absent. Otherwise the SVG is written into a temporary folder and
  // checked there.
  if (!lenstest::commandInstalled("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  lenstest::TempFolder folder;
  EXPECT_TRUE(lenstest::wellFormedXml(folder.file("chart.svg", chart::svg(sample()))));
}

}  // namespace
