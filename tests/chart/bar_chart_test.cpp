// The bar chart: each bar spans its values on the y axis, in its slot of
// the x axis, named under it and its value written above it; two charts on
// one page keep their clip paths apart.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "chart/chart.h"

namespace {

std::vector<std::smatch> matches(const std::string& text, const std::regex& pattern) {
  std::vector<std::smatch> found;
  for (auto m = std::sregex_iterator(text.begin(), text.end(), pattern); m != std::sregex_iterator(); ++m) {
    found.push_back(*m);
  }
  return found;
}

TEST(BarChartSvg, BarsSpanTheirValuesInTheirSlots) {
  chart::BarChart c;
  c.title = "Budget";
  c.y = {"Level", "dBi", 20.0, 30.0, 2.0};
  c.bars = {{"directivity", 0.0, 28.0, "", "28.00 dBi"},      // from below the axis: cut at its foot
            {"spillover", 28.0, 27.5, "", "-0.50 dB"},        // a floating loss
            {"realised gain", 0.0, 27.5, "#2e8b57", "27.50 dBi"}};
  const std::string svg = chart::svg(c, 800.0, 400.0);
  // The frame of the shared chart layout: 70 px left, 20 right, 40 top, 55 bottom.
  const double left = 70.0, width = 710.0, top = 40.0, height = 305.0;
  const auto py = [&](double y) { return top + (30.0 - y) / 10.0 * height; };
  const auto bars = matches(svg, std::regex("<rect x=\"([-0-9.e]+)\" y=\"([-0-9.e]+)\" width=\"([-0-9.e]+)\" "
                                            "height=\"([-0-9.e]+)\" fill=\"([^\"]+)\"/>"));
  ASSERT_EQ(bars.size(), 3u);
  const struct {
    double low, high;
    const char* colour;
  } expected[] = {{20.0, 28.0, "#1f4e99"}, {27.5, 28.0, "#c0392b"}, {20.0, 27.5, "#2e8b57"}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const double x = std::stod(bars[i][1]), y = std::stod(bars[i][2]), w = std::stod(bars[i][3]),
                 h = std::stod(bars[i][4]);
    const double centre = left + (static_cast<double>(i) + 0.5) * width / 3.0;
    EXPECT_NEAR(x + w / 2, centre, 0.01);
    EXPECT_GT(w, 0.3 * width / 3.0);
    EXPECT_LT(w, width / 3.0);
    EXPECT_NEAR(y, py(expected[i].high), 0.01);
    EXPECT_NEAR(y + h, py(expected[i].low), 0.01);
    EXPECT_EQ(bars[i][5], expected[i].colour);
  }
  for (const char* text : {">directivity</text>", ">spillover</text>", ">realised gain</text>", ">-0.50 dB</text>",
                           ">Level (dBi)</text>", ">Budget</text>"}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
}

TEST(ChartSvg, TheClipPathIsNamedByTheChartsId) {
  chart::Chart c;
  c.x = {"x", "", 0.0, 1.0, 0.0};
  c.y = {"y", "", 0.0, 1.0, 0.0};
  c.id = "pattern-2";
  const std::string svg = chart::svg(c);
  EXPECT_NE(svg.find("<clipPath id=\"pattern-2\">"), std::string::npos);
  EXPECT_NE(svg.find("clip-path=\"url(#pattern-2)\""), std::string::npos);
  EXPECT_EQ(svg.find("id=\"plot\""), std::string::npos);
}

}  // namespace
