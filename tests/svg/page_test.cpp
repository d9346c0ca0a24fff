// The page the plotter would draw: lines per pen, labels with their size and
// direction, and what is skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "svg/page.h"

namespace {

svg::Page pageOf(const std::string& hpgl) { return svg::drawPage(svg::readHpgl(hpgl)); }

std::vector<svg::Polyline> linesOf(const svg::Page& page) {
  std::vector<svg::Polyline> lines;
  for (const svg::Mark& mark : page.marks) {
    if (const auto* line = std::get_if<svg::Polyline>(&mark)) lines.push_back(*line);
  }
  return lines;
}

std::vector<svg::Label> labelsOf(const svg::Page& page) {
  std::vector<svg::Label> labels;
  for (const svg::Mark& mark : page.marks) {
    if (const auto* label = std::get_if<svg::Label>(&mark)) labels.push_back(*label);
  }
  return labels;
}

TEST(DrawPage, PenDownMovesMakeOneLinePerRunAndDashesStayAsDrawn) {
  // A dashed line as the program draws it: down, up, down.
  const auto lines = linesOf(pageOf("IN;SP3;PU;PA 0,0;PD;PA 100,0;PU;PA 200,0;PD;PA 300,0;PA 300,50;"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].pen, 3);
  ASSERT_EQ(lines[0].points.size(), 2u);
  EXPECT_EQ(lines[0].points[1].x, 100);
  ASSERT_EQ(lines[1].points.size(), 3u);
  EXPECT_EQ(lines[1].points[0].x, 200);
  EXPECT_EQ(lines[1].points[2].y, 50);
}

TEST(DrawPage, APenChangeEndsTheLineAndPenZeroDrawsNothing) {
  const auto lines =
      linesOf(pageOf("IN;SP1;PD;PA 10,0;SP2;PA 20,0;SP0;PA 30,0;LBhidden\x03"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].pen, 1);
  EXPECT_EQ(lines[1].pen, 2);
  EXPECT_EQ(lines[1].points.front().x, 10);
  EXPECT_TRUE(labelsOf(pageOf("SP0;LBhidden\x03")).empty());
}

TEST(DrawPage, LabelsTakeTheCharacterSizeAndDirectionInForce) {
  // A page with no character-size record: the start-up size 0.190 by 0.250 cm,
  // a cell of 1.5 x 0.19 cm = 114 plotter units and capitals of 100 units.
  struct Case {
    std::string hpgl;
    double advance;
    double capHeight;
    double angle;
  };
  const std::vector<Case> cases = {
      {"IN;PU;PA 100,200;LBab\n \x03", 114, 100, 0},
      {"IN;SI 0.285, 0.375;PU;PA 100,200;LBab\x03", 171, 150, 0},
      {"IN;SI 0.285, 0.375;SI;PU;PA 100,200;LBab\x03", 114, 100, 0},
      {"IN; DI0.,1.\nPU;PA 100,200;LBab\x03", 114, 100, 90},
      {"IN;DI -1,0;PU;PA 100,200;LBab\x03", 114, 100, 180},
      {"IN;SI 0.5,0.5;DI0,1;IN;PU;PA 100,200;LBab\x03", 114, 100, 0},
  };
  for (const Case& c : cases) {
    const auto labels = labelsOf(pageOf(c.hpgl));
    ASSERT_EQ(labels.size(), 1u) << c.hpgl;
    EXPECT_EQ(labels[0].text, "ab") << c.hpgl;
    EXPECT_NEAR(labels[0].advance, c.advance, 1e-9) << c.hpgl;
    EXPECT_NEAR(labels[0].capHeight, c.capHeight, 1e-9) << c.hpgl;
    EXPECT_NEAR(labels[0].angleDegrees, c.angle, 1e-9) << c.hpgl;
    EXPECT_EQ(labels[0].origin.x, 100) << c.hpgl;
    EXPECT_EQ(labels[0].origin.y, 200) << c.hpgl;
  }
}

TEST(DrawPage, LabelLineEndsMoveDownAndBack) {
  // "ab", line feed, carriage return, "c": the second line starts below the
  // first, two character heights (200 units) down.
  const auto labels = labelsOf(pageOf("IN;PU;PA 1000,1000;LBab\n\rc\x03"));
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[1].text, "c");
  EXPECT_NEAR(labels[1].origin.x, 1000, 1e-9);
  EXPECT_NEAR(labels[1].origin.y, 800, 1e-9);
  // Upward labels move down the page to the right of their line.
  const auto upward = labelsOf(pageOf("IN;DI0,1;PU;PA 1000,1000;LBab\r\nc\x03"));
  ASSERT_EQ(upward.size(), 2u);
  EXPECT_NEAR(upward[1].origin.x, 1200, 1e-9);
  EXPECT_NEAR(upward[1].origin.y, 1000, 1e-9);
  // The pen stays after the label: a move drawn from there starts at its end.
  const auto lines = linesOf(pageOf("IN;PU;PA 0,0;LBab\x03PD;PA 0,0;"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].points[0].x, 228, 1e-9);
}

TEST(DrawPage, UnknownCommandsAreSkippedWithOneWarningEach) {
  const svg::Page page = pageOf("IN;CI 100;CI 200;LT 2;PA 1,2,3;SP1;PD;PA 10,10;");
  ASSERT_EQ(page.warnings.size(), 3u);
  EXPECT_EQ(page.warnings[0], "skipped 2 'CI' commands (not drawn)");
  EXPECT_EQ(page.warnings[1], "skipped 1 'LT' command (not drawn)");
  EXPECT_EQ(page.warnings[2], "skipped 1 'PA' command with parameters that are not numbers");
  EXPECT_EQ(linesOf(page).size(), 1u);
}

TEST(DrawPage, ThePageIsLetterLandscapeUnlessTheDrawingReachesBeyond) {
  const svg::Page inside = pageOf("IN;PD;PA 11176,8636;");
  EXPECT_EQ(inside.box.left, 0);
  EXPECT_EQ(inside.box.bottom, 0);
  EXPECT_EQ(inside.box.right, 11176);
  EXPECT_EQ(inside.box.top, 8636);
  // A picture reaching left of the origin and above the page: the page grows
  // to hold it with at least a quarter inch (254 units) to spare.
  const svg::Page beyond = pageOf("IN;PU;PA -100,0;PD;PA 0,9000;");
  EXPECT_LE(beyond.box.left, -100 - 254);
  EXPECT_GE(beyond.box.top, 9000 + 254);
  EXPECT_EQ(beyond.box.right, 11176);
  // A label running off the right edge counts with its whole width.
  const svg::Page label = pageOf("IN;PU;PA 11000,100;LBwide label\x03");
  EXPECT_GE(label.box.right, 11000 + 10 * 114 + 254);
}

// Hostile numbers are skipped, one warning per kind; the rest is drawn.
TEST(DrawPage, NumbersBeyondRangeAreSkippedWithOneWarningPerKind) {
  const svg::Page page =
      pageOf("IN;SP1;PD;PA 10,10;PA 1e300,5;PA 5,-1e10;PA 20,20;SP3000000000;SI 1e300,1;DI 1e400,1;"
             "LBa\x03");
  EXPECT_EQ(page.warnings, (std::vector<std::string>{
                               "skipped 2 moves to coordinates (not finite, or beyond 1073741824 plotter units)",
                               "skipped 1 character size (not finite, or beyond 1073741824 plotter units)",
                               "skipped 1 direction (not finite)",
                               "skipped 1 pen number (not finite, or beyond 2147483647)",
                           }));
  const auto lines = linesOf(page);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].points.size(), 3u);  // from the origin through (10,10) to (20,20)
  const auto labels = labelsOf(page);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].pen, 1);
  EXPECT_NEAR(labels[0].advance, 114, 1e-9);
  EXPECT_EQ(labels[0].angleDegrees, 0.0);
}

// Long runs of moves and long labels come as pieces that join where they
// were cut: every point and character is drawn once, in place.
TEST(DrawPage, LongRunsJoinWhereTheyWereCut) {
  std::string moves = "IN;SP1;PU;PA 0,0;PD;PA ";
  for (int i = 1; i <= 10000; ++i) moves += std::to_string(i) + "," + std::to_string(i % 7) + ",";
  const std::string label(svg::MAX_TEXT + 1000, 'x');
  const svg::Page page = pageOf(moves + ";PU;PA 0,0;LB" + label + "\x03");
  const auto lines = linesOf(page);
  ASSERT_GT(lines.size(), 1u);
  double x = 0.0;
  std::size_t segments = 0;
  for (const auto& line : lines) {
    EXPECT_EQ(line.points.front().x, x);  // each piece starts where the last ended
    EXPECT_LE(line.points.size(), svg::MAX_LINE_POINTS);
    segments += line.points.size() - 1;
    x = line.points.back().x;
  }
  EXPECT_EQ(segments, 10000u);
  EXPECT_EQ(x, 10000.0);
  const auto labels = labelsOf(page);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_NEAR(labels[1].origin.x, labels[0].advance * static_cast<double>(labels[0].text.size()), 1e-6);
  EXPECT_EQ(labels[0].text.size() + labels[1].text.size(), label.size());
}

TEST(LabelBox, CoversTheCellsFromBaselineToCapHeight) {
  const svg::Label upward{1, {100, 100}, 90.0, 114, 100, "abc"};
  const svg::Box box = svg::labelBox(upward);
  EXPECT_NEAR(box.left, 0, 1e-9);
  EXPECT_NEAR(box.right, 100, 1e-9);
  EXPECT_NEAR(box.bottom, 100, 1e-9);
  EXPECT_NEAR(box.top, 100 + 342, 1e-9);
}

}  // namespace
