// The SVG text of a page: its size, the pen colours, the y direction, labels and escaping.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "svg/render.h"
#include "svg/svg_writer.h"

namespace {

std::string svgOf(const std::string& hpgl) {
  std::vector<std::string> warnings;
  return svg::svgOfHpgl(hpgl, "page.plt", warnings);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(SvgWriter, ThePageIsInInchesWithAViewBoxInPlotterUnits) {
  const std::string page = svgOf("IN;");
  EXPECT_TRUE(contains(page, "width=\"11in\" height=\"8.5in\" viewBox=\"0 0 11176 8636\"")) << page;
  EXPECT_TRUE(contains(page, "<title>page.plt</title>"));
}

TEST(SvgWriter, YRunsDownFromTheTopOfThePage) {
  // One inch right and one inch up from the lower-left corner.
  const std::string page = svgOf("IN;SP1;PU;PA 0,0;PD;PA 1016,1016;");
  EXPECT_TRUE(contains(page, "d=\"M0,8636L1016,7620\"")) << page;
}

TEST(SvgWriter, PensOneToNineHaveDistinctColoursAndPenOneIsBlack) {
  std::set<std::string> colours;
  for (int pen = 1; pen <= 9; ++pen) colours.insert(svg::penColour(pen));
  EXPECT_EQ(colours.size(), 9u);
  EXPECT_EQ(svg::penColour(1), "#000000");
  EXPECT_EQ(svg::penColour(10), svg::penColour(1));
  const std::string page = svgOf("IN;SP2;PD;PA 10,10;SP3;PA 20,20;");
  EXPECT_TRUE(contains(page, "stroke=\"" + svg::penColour(2) + "\""));
  EXPECT_TRUE(contains(page, "stroke=\"" + svg::penColour(3) + "\""));
}

TEST(SvgWriter, LabelsAreTextAtTheirPlaceSizeAndDirection) {
  const std::string page = svgOf("IN;SP1;PU;PA 1016,1016; DI0.,1.\nLBZ\n \x03");
  // Capitals 100 units tall in a font whose capitals are 0.729 em; cells of
  // 114 units for an advance of 0.602 em.
  EXPECT_TRUE(contains(page, "font-size=\"137.17\" transform=\"translate(1016 7620) rotate(-90) scale(1.38 1)\">Z</text>"))
      << page;
}

// Every case of the escaping is in tests/text; here, that labels go through it.
TEST(SvgWriter, TextIsEscaped) {
  EXPECT_TRUE(contains(svgOf("IN;LB1 < 2 & </text>\x03"), ">1 &lt; 2 &amp; &lt;/text&gt;</text>"));
  EXPECT_TRUE(contains(svgOf("IN;LBit's caf\xe9\x03"), ">it&#39;s caf\xef\xbf\xbd</text>"));
}

// The first pass bounds the page from above (every coordinate at the longest
// the page allows), within a factor of two.
TEST(SvgWriter, ThePlannedSizeBoundsThePage) {
  for (const std::string plot : {"svg/first-lens.plt", "e2e/plots_faces.plt", "picture/vertical_axis.plt"}) {
    svg::PlotFile file(std::string(LENS_FIXTURES) + "/" + plot);
    const svg::PagePlan plan = file.plan();
    std::ostringstream page;
    file.write(plan, page);
    EXPECT_GE(plan.bytesAtMost, page.str().size()) << plot;
    EXPECT_LE(plan.bytesAtMost, page.str().size() * 2) << plot;
    EXPECT_NE(page.str().find("</svg>"), std::string::npos) << plot;
  }
}

TEST(SvgWriter, NumbersHaveNoFixedWidth) {
  EXPECT_EQ(svg::number(1e300).size(), 301u);
  EXPECT_EQ(svg::number(-1.005), "-1");  // -1.00499999999999989...
  EXPECT_EQ(svg::number(2.5), "2.5");
  EXPECT_EQ(svg::number(-0.001), "0");
}

TEST(SvgWriter, SvgNamesReplaceTheExtension) {
  EXPECT_EQ(svg::svgNameFor("faces.plt").string(), "faces.svg");
  EXPECT_EQ(svg::svgNameFor("dir/faces").string(), "dir/faces.svg");
  EXPECT_EQ(svg::svgNameFor("page.svg").string(), "page.svg.svg");
  EXPECT_EQ(svg::svgNameFor("a.b.plt").string(), "a.b.svg");
}

}  // namespace
