/*
 * Checks the graph axis routines by calling them on a recording plotter and comparing the pen and
 * label records they leave, with any console messages. Most tests first set a window mapping as a
 * curve would, then call XSCALE, YSCALE, GRDLB, GRIDL, XNAME or YNAME and read back what the
 * fixture's drawn() and console() return. The tick-count and label-format helpers are also tested
 * alone, since the drawing routines take their tick and label counts and their label text from
 * them. A final test feeds degenerate windows to every routine and bounds the output they leave.
 */
#include "graph/axes.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "graph_page.h"
#include "plot/plot_device.h"
#include "plot/recording_plotter.h"

namespace {

using lenstest::readFile;

// The record that must follow every LB record: a blank, then the ETX character that ends HPGL
// label text.
const std::string LABEL_END = std::string(" ") + '\x03';

using graphtest::splitLines;

// The shared page, with the mapping a curve would set.
class GraphPage : public graphtest::GraphPageFixture {
 protected:
  // The mapping the curve routine would set for this window.
  void window(float Sx, float Ex, float Sy, float Ey) {
    // The scale is the frame size over the window span, worked out in double. For a window of
    // -FLT_MAX to FLT_MAX the span overflows float but stays finite in double. A zero span, as in
    // 5 to 5, is not guarded and gives an infinite scale, so such mappings reach the routines
    // under test.
    const plot::PageFrame& f = plot_.frame();
    plot_.setMapping({Sx, Sy, static_cast<float>((f.x1 - f.x0) / (static_cast<double>(Ex) - Sx)),
                      static_cast<float>((f.y1 - f.y0) / (static_cast<double>(Ey) - Sy))});
  }
};

// The texts of the number labels in the records, in order.
std::vector<std::string> labelTexts(const std::vector<std::string>& records) {
  // Collects the text of each record starting with "LB", with that prefix removed, and checks that
  // a LABEL_END record comes right after it.
  std::vector<std::string> texts;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].rfind("LB", 0) != 0) continue;
    texts.push_back(records[i].substr(2));
    // An LB record that is the last record fails here; the guard below keeps the index in range.
    EXPECT_LT(i + 1, records.size());
    if (i + 1 < records.size()) {
      EXPECT_EQ(records[i + 1], LABEL_END);
    }
  }
  return texts;
}

// Counts the records that start with prefix; rfind at position 0 tests only the start.
size_t countPrefix(const std::vector<std::string>& records, const std::string& prefix) {
  size_t n = 0;
  for (const auto& r : records) n += r.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

// ---- Tick arithmetic ----

struct TickCase {
  // Start, increment and end of an axis, then the expected major tick count and minor divisions
  // per interval.
  float S, D, E;
  int32_t major, minor;
};

TEST(TickArithmetic, MajorTicksAndMinorDivisionsFollowTheIncrement) {
  // Major ticks include both ends: 0 to 10 by 2 gives 0, 2, ..., 10, six ticks, and 0 to 7 by 3.5
  // gives three. Minor divisions depend only on the increment's digits, not its size: 0.2, 2 and
  // 20 each give 4; 1, 0.1 and 1000 give 10; 2.5 gives 5, 3.5 and 7 give 7.
  const TickCase cases[] = {
      {0.0f, 2.0f, 10.0f, 6, 4},  {0.0f, 1.0f, 10.0f, 11, 10},     {0.0f, 0.2f, 1.0f, 6, 4},
      {0.0f, 2.5f, 10.0f, 5, 5},  {0.0f, 3.0f, 9.0f, 4, 6},        {0.0f, -2.0f, -10.0f, 6, 4},
      {0.0f, 1.5f, 6.0f, 5, 10},  {0.0f, 3.5f, 7.0f, 3, 7},        {0.0f, 0.01f, 0.1f, 11, 10},
      {0.0f, 0.1f, 1.0f, 11, 10}, {-30.0f, 5.0f, 0.0f, 7, 5},      {0.0f, 20.0f, 100.0f, 6, 4},
      {0.0f, 7.0f, 70.0f, 11, 7}, {0.0f, 1000.0f, 3000.0f, 4, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.S << " to " << c.E << " step " << c.D);
    EXPECT_EQ(graph::majorTickCount(c.S, c.D, c.E), c.major);
    EXPECT_EQ(graph::minorDivisions(c.D), c.minor);
  }
}

// A zero or wrongly signed increment, an empty axis, NaN or infinity give no ticks. A count far
// past the cap gives 0, but 0 to 10000 by 1, which would be 10001 ticks, is clipped to
// MAX_MAJOR_TICKS.
TEST(TickArithmetic, IncrementsThatDoNotFitTheAxisGiveNoTicks) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(graph::majorTickCount(0.0f, 0.0f, 10.0f), 0);
  EXPECT_EQ(graph::majorTickCount(0.0f, -2.0f, 10.0f), 0);
  EXPECT_EQ(graph::majorTickCount(0.0f, 2.0f, -10.0f), 0);
  EXPECT_EQ(graph::majorTickCount(5.0f, 1.0f, 5.0f), 0);
  EXPECT_EQ(graph::majorTickCount(0.0f, nan, 10.0f), 0);
  EXPECT_EQ(graph::majorTickCount(0.0f, 1.0f, inf), 0);
  EXPECT_EQ(graph::majorTickCount(0.0f, 1.0e-6f, 1000.0f), 0);  // a billion ticks
  EXPECT_EQ(graph::majorTickCount(0.0f, 1.0f, 10000.0f), graph::MAX_MAJOR_TICKS);
  EXPECT_EQ(graph::minorDivisions(0.0f), 10);
}

// ---- XSCALE, YSCALE ----

TEST_F(GraphPage, XScaleDrawsTheAxisLineThenMajorAndMinorTicks) {
  window(0.0f, 10.0f, 0.0f, 10.0f);
  graph::XSCALE(plot_, 0.0f, 2.0f, 10.0f);
  // Records are HPGL plotter units, 1016 to the inch: 1524 is 1.5 inches and 1219 about 1.2.
  const auto records = drawn();
  // Axis line, 6 major and 15 minor ticks, the closing lift.
  ASSERT_EQ(records.size(), 2u + 2u * 21u + 1u);
  EXPECT_EQ(records[0], "PU;PA  1524,  1219;");
  EXPECT_EQ(records[1], "PD;PA  9144,  1219;");
  // Major ticks 0.2 inch high, every 1.5 inches.
  EXPECT_EQ(records[2], "PU;PA  1524,  1219;");
  EXPECT_EQ(records[3], "PD;PA  1524,  1422;");
  EXPECT_EQ(records[12], "PU;PA  9144,  1219;");
  EXPECT_EQ(records[13], "PD;PA  9144,  1422;");
  // Minor ticks 0.1 inch high, a quarter of an interval apart; the fourth
  // position is the second major tick, which is skipped.
  EXPECT_EQ(records[14], "PU;PA  1905,  1219;");
  EXPECT_EQ(records[15], "PD;PA  1905,  1320;");
  EXPECT_EQ(records[18], "PU;PA  2667,  1219;");
  // After 2667 the next quarter position, 3048, is the major tick at 2, so the following minor
  // tick is at 3429.
  EXPECT_EQ(records[20], "PU;PA  3429,  1219;");
  // The pen is lifted at the foot of the last minor tick, at x = 8.625.
  EXPECT_EQ(records[43], "PD;PA  8763,  1320;");
  EXPECT_EQ(records[44], "PU;PA  8763,  1219;");
}

TEST_F(GraphPage, ReversedAxisGetsAsManyTicksAsTheForwardOne) {
  window(0.0f, -10.0f, 0.0f, 10.0f);
  graph::XSCALE(plot_, 0.0f, -2.0f, -10.0f);
  // Six major and fifteen minor ticks, the same count as for 0 to 10 by 2.
  const auto records = drawn();
  ASSERT_EQ(records.size(), 2u + 2u * 21u + 1u);
  // With the negative scale the ticks still run from the left edge rightward.
  EXPECT_EQ(records[12], "PU;PA  9144,  1219;");
}

TEST_F(GraphPage, YScaleTicksPointRightFromTheLeftEdge) {
  window(0.0f, 10.0f, 0.0f, 100.0f);
  graph::YSCALE(plot_, 0.0f, 20.0f, 100.0f);
  const auto records = drawn();
  // 1473 is 1219 plus 254, a quarter of the one-inch major interval.
  ASSERT_EQ(records.size(), 2u + 2u * 21u + 1u);
  EXPECT_EQ(records[0], "PU;PA  1524,  1219;");
  EXPECT_EQ(records[1], "PD;PA  1524,  6298;");
  EXPECT_EQ(records[2], "PU;PA  1524,  1219;");
  EXPECT_EQ(records[3], "PD;PA  1727,  1219;");
  EXPECT_EQ(records[14], "PU;PA  1524,  1473;");
  EXPECT_EQ(records[15], "PD;PA  1625,  1473;");
}

TEST_F(GraphPage, AxisWithAnIncrementThatDoesNotFitGetsOnlyItsLine) {
  window(0.0f, 10.0f, 0.0f, 10.0f);
  graph::XSCALE(plot_, 0.0f, 0.0f, 10.0f);
  graph::YSCALE(plot_, 0.0f, -1.0f, 10.0f);
  // With no ticks each routine leaves its axis line and a pen-up back at the axis start: three
  // records for x, then three for y.
  const std::vector<std::string> expected = {"PU;PA  1524,  1219;", "PD;PA  9144,  1219;",
                                             "PU;PA  1524,  1219;", "PU;PA  1524,  1219;",
                                             "PD;PA  1524,  6298;", "PU;PA  1524,  1219;"};
  EXPECT_EQ(drawn(), expected);
}

// ---- NUMBH ----

struct LabelCase {
  // Value, digits before the point and digits after it, then the expected label text.
  float v;
  int32_t nd, nd2;
  std::string text;
};

TEST(NUMBH, FillsTheLastWordWithABlankOrAPoint) {
  const LabelCase cases[] = {
      {5.1f, 1, 0, "5."},      {-5.1f, 1, 0, "-5"},    {20.1f, 3, 0, "20"},
      {100.1f, 3, 0, "100."},  {-30.1f, 2, 0, "-30."}, {2.01f, 2, 1, "2.0 "},
      {-0.51f, 1, 1, "-0.5"},  {0.51f, 1, 1, "0.5 "},  {0.101f, 1, 2, "0.10"},
      {0.0049f, 1, 2, "0."},   {-0.0049f, 1, 2, "0."}, {0.255f, 0, 2, "0.25"},
      {1234.5f, 4, 0, "1234"}, {56.78f, 1, 1, "6.7 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.v << " nd " << c.nd << " nd2 " << c.nd2);
    std::string text;
    int32_t nw = -1;
    // nw is the label's length in two-character words. An odd length is padded with a point when
    // there are no decimals ("100.") and with a blank when there are ("2.0 "). Decimals are cut,
    // not rounded (0.78 gives ".7"). nd keeps only the lowest digits (56 with nd 1 gives "6"). A
    // value that prints as zero loses its sign ("0.").
    graph::NUMBH(c.v, text, c.nd, c.nd2, nw);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(nw * 2, static_cast<int32_t>(c.text.size()));
  }
}

TEST(NUMBH, LabelsLongerThanSixWordsBecomeAsterisks) {
  struct Case {
    float v;
    int32_t nd, nd2;
  };
  // Each case would need more than twelve characters: -12345.5 with six decimals needs thirteen.
  const Case cases[] = {{-12345.5f, 5, 6},
                        {1.0e30f, 31, 0},
                        {1.5f, 1, 1000},
                        {std::numeric_limits<float>::infinity(), 1, 1}};
  for (const auto& c : cases) {
    std::string text;
    int32_t nw = 0;
    graph::NUMBH(c.v, text, c.nd, c.nd2, nw);
    EXPECT_EQ(text, graph::OVERSIZED_LABEL);
    EXPECT_EQ(nw, 6);
  }
  std::string text;
  int32_t nw = 0;
  // 1 + 4 + 1 + 6 makes twelve, the most that fits; the digits show the fraction is not worked out
  // exactly.
  graph::NUMBH(-1234.25f, text, 4, 6, nw);  // exactly twelve characters still fit
  EXPECT_EQ(text, "-1234.249949");          // single-precision digits
}

// ---- GRDLB ----

struct AxisLabels {
  float S, E, D;
  // The x labels of one axis; the y axis is given the same window and omits the first label, the
  // one at the origin.
  std::vector<std::string> labels;  // x axis; the y axis omits the first
};

TEST_F(GraphPage, LabelsOfTheFiveExampleAxes) {
  const AxisLabels axes[] = {
      {0.0f, 10.0f, 2.0f, {"0.", "2.0 ", "4.0 ", "6.0 ", "8.0 ", "10.0"}},
      {0.0f, 100.0f, 20.0f, {"0.", "20", "40", "60", "80", "100."}},
      {-1.0f, 1.0f, 0.5f, {"-1.0", "-0.5", "0.", "0.5 ", "1.0 "}},
      {-30.0f, 0.0f, 5.0f, {"-30.", "-25.", "-20.", "-15.", "-10.", "-5", "0."}},
      {0.0f,
       1.0f,
       0.1f,
       {"0.", "0.10", "0.20", "0.30", "0.40", "0.50", "0.60", "0.70", "0.80", "0.90", "1.00"}},
  };
  std::vector<std::string> expected;
  for (const auto& a : axes) {
    window(a.S, a.E, a.S, a.E);
    // Arguments are the x and y increments, the window as start x, start y, end x, end y, then the
    // x and y label multipliers.
    graph::GRDLB(plot_, channels_, {a.D, a.D}, {a.S, a.S, a.E, a.E}, 1.0f, 1.0f);
    expected.insert(expected.end(), a.labels.begin(), a.labels.end());
    expected.insert(expected.end(), a.labels.begin() + 1, a.labels.end());
  }
  EXPECT_EQ(labelTexts(drawn()), expected);
  EXPECT_EQ(console(), "");
}

TEST_F(GraphPage, LabelRecordsOfOneGraph) {
  window(0.0f, 10.0f, 0.0f, 100.0f);
  graph::GRDLB(plot_, channels_, {2.0f, 20.0f}, {0.0f, 0.0f, 10.0f, 100.0f}, 1.0f, 1.0f);
  EXPECT_EQ(drawn(), splitLines(readFile(LENS_FIXTURES "/graph/axes_labels_0_10_by_0_100.hpgl")));
}

TEST_F(GraphPage, LabelMultiplierScalesOnlyTheNumbers) {
  window(0.0f, 1.0f, 0.0f, 1.0f);
  graph::GRDLB(plot_, channels_, {0.5f, 0.5f}, {0.0f, 0.0f, 1.0f, 1.0f}, 10.0f, 100.0f);
  // Ticks stay at 0.5: x labels 0, 0.5, 1 times 10, then y labels 0.5 and 1 times 100.
  const std::vector<std::string> expected = {"0.", "5.", "10", "50", "100."};
  EXPECT_EQ(labelTexts(drawn()), expected);
}

TEST_F(GraphPage, HundredAndOneXLabelsThenTheMessage) {
  window(0.0f, 100.0f, 0.0f, 10.0f);
  // Each axis gets as many labels as the tick count gives, 101 for 0 to 100 by 1.
  graph::GRDLB(plot_, channels_, {1.0f, 2.0f}, {0.0f, 0.0f, 100.0f, 10.0f}, 1.0f, 1.0f);
  const auto records = drawn();
  const auto texts = labelTexts(records);
  // All 101 x labels are drawn before the message; GRDLB then returns without y labels, direction
  // records or its closing move.
  ASSERT_EQ(texts.size(), 101u);
  EXPECT_EQ(texts.back(), "100.0 ");
  EXPECT_EQ(console(), " Number of X-axis labels exceeds 100\n");
  // No y labels, no direction records, no closing move.
  EXPECT_EQ(records.back(), LABEL_END);
  EXPECT_EQ(countPrefix(records, " DI"), 0u);
}

TEST_F(GraphPage, HundredYLabelsThenTheMessageLeavingTextUpward) {
  window(0.0f, 10.0f, 0.0f, 100.0f);
  graph::GRDLB(plot_, channels_, {2.0f, 1.0f}, {0.0f, 0.0f, 10.0f, 100.0f}, 1.0f, 1.0f);
  const auto records = drawn();
  // Six x labels, then y labels 1 to 100; the text direction is set upward once and never set
  // back.
  EXPECT_EQ(labelTexts(records).size(), 6u + 100u);
  EXPECT_EQ(console(), " Number of Y-axis labels exceeds 100\n");
  EXPECT_EQ(countPrefix(records, " DI0.,1."), 1u);
  EXPECT_EQ(countPrefix(records, " DI1.,0."), 0u);
  EXPECT_EQ(records.back(), LABEL_END);
}

TEST_F(GraphPage, LabelsStopAtTheAxisEndWithinItsAllowance) {
  // 0 to 0.999 step 0.1: the tick at 1.0 lies 0.1 % beyond the stop and is labelled.
  window(0.0f, 0.999f, 0.0f, 0.9f);
  graph::GRDLB(plot_, channels_, {0.1f, 0.1f}, {0.0f, 0.0f, 0.999f, 0.9f}, 1.0f, 1.0f);
  const auto texts = labelTexts(drawn());
  // x: 0 to 1.0, eleven labels; y: 0.1 to 0.9, nine labels, the first being omitted.
  ASSERT_EQ(texts.size(), 11u + 9u);
  EXPECT_EQ(texts[10], "1.00");
  EXPECT_EQ(texts.back(), "0.90");
}

TEST_F(GraphPage, AxisWithAnIncrementThatDoesNotFitIsLeftUnlabelled) {
  window(0.0f, 10.0f, 0.0f, 10.0f);
  graph::GRDLB(plot_, channels_, {0.0f, 5.0f}, {0.0f, 0.0f, 10.0f, 10.0f}, 1.0f, 1.0f);
  graph::GRDLB(plot_, channels_, {5.0f, -5.0f}, {0.0f, 0.0f, 10.0f, 10.0f}, 1.0f, 1.0f);
  const auto records = drawn();
  // First call: x skipped, y labels 5 and 10. Second call: x labels 0, 5 and 10, y skipped.
  const std::vector<std::string> expected = {"5.", "10", "0.", "5.", "10"};
  EXPECT_EQ(labelTexts(records), expected);
  EXPECT_EQ(console(),
            " X-axis labels skipped: increment does not fit the axis\n"
            " Y-axis labels skipped: increment does not fit the axis\n");
  // GRDLB ends with a pen-up move to plotter coordinates 0, 0.
  EXPECT_EQ(records.back(), "PU;PA     0,     0;");
}

TEST(GraphLabels, LabelAndTitleRoutinesDrawAndSayNothingBeforeAPageIsOpened) {
  std::istringstream in;
  std::ostringstream console;
  records::Channels channels(in, console);
  plottest::RecordingPlotter unopened;
  // These calls set the frame, character size and mapping without opening a page.
  unopened.setFrame(graph::GRAPH_FRAME);
  unopened.presetCharacterSize(plot::START_CHARACTER_SIZE);
  unopened.setMapping({0.0f, 0.0f, 0.075f, 0.05f});
  graph::GRDLB(unopened, channels, {1.0f, 1.0f}, {0.0f, 0.0f, 100.0f, 100.0f}, 1.0f, 1.0f);
  // Increments that do not fit would be reported on a page; here they are not.
  graph::GRDLB(unopened, channels, {0.0f, -1.0f}, {0.0f, 0.0f, 100.0f, 100.0f}, 1.0f, 1.0f);
  graph::XNAME(unopened, "Radius", 6);
  graph::YNAME(unopened, "Height", 6);
  EXPECT_TRUE(unopened.calls.empty());
  EXPECT_EQ(console.str(), "");
}

// ---- XNAME, YNAME ----

TEST_F(GraphPage, AxisTitlesAreCentredAndTheYTitleRunsUpward) {
  graph::XNAME(plot_, "Radius (in)", 11);
  graph::YNAME(plot_, "Z", 1);
  // 4.623 inches times 1016 rounds to 4697. The Y title is wrapped in a direction change upward
  // and one back to the right.
  const std::vector<std::string> expected = {
      // x = 5.25 - 11 * 0.114 / 2 = 4.623, y = 1.2 - 2.5 * 0.15 = 0.825
      "PU;PA  4697,   838;", "LBRadius (in)", LABEL_END,
      // x = 1.5 - 1.7 * 0.15 = 1.245, y = (7.4 - 0.114) / 2 = 3.643
      "PU;PA  1265,  3700;", " DI0.,1.", "LBZ", LABEL_END, " DI1.,0."};
  EXPECT_EQ(drawn(), expected);
}

// ---- GRIDL ----

TEST_F(GraphPage, GridFrameThenVerticalAndHorizontalLines) {
  window(0.0f, 10.0f, 0.0f, 10.0f);
  graph::GRIDL(plot_, channels_, {5.0f, 5.0f}, {0.0f, 0.0f, 10.0f, 10.0f}, 1);
  // A closed frame of five records, then the lines at 5 and 10 each way; 3759 is 1219 plus 2.5
  // inches of the 5-inch height.
  const std::vector<std::string> expected = {
      "PU;PA  1524,  1219;", "PD;PA  9144,  1219;", "PD;PA  9144,  6298;", "PD;PA  1524,  6298;",
      "PD;PA  1524,  1219;",
      // Vertical lines top to bottom; the one at the stop lies over the frame.
      "PU;PA  5334,  6298;", "PD;PA  5334,  1219;", "PU;PA  9144,  6298;", "PD;PA  9144,  1219;",
      // Horizontal lines right to left.
      "PU;PA  9144,  3759;", "PD;PA  1524,  3759;", "PU;PA  9144,  6298;", "PD;PA  1524,  6298;",
      "PU;PA  9144,  6298;"};
  EXPECT_EQ(drawn(), expected);
  EXPECT_EQ(console(), "");
}

TEST_F(GraphPage, HundredGridIntervalsGiveHundredLinesThenTheMessage) {
  window(0.0f, 100.0f, 0.0f, 10.0f);
  graph::GRIDL(plot_, channels_, {1.0f, 1.0f}, {0.0f, 0.0f, 100.0f, 10.0f}, 1);
  const auto records = drawn();
  // One hundred vertical lines, at 1 to 100, then the message; no horizontal lines and no closing
  // lift.
  ASSERT_EQ(records.size(), 5u + 2u * 100u);
  EXPECT_EQ(records.back(), "PD;PA  9144,  1219;");
  EXPECT_EQ(console(), " Grid Error: more than 100 lines\n");
}

TEST_F(GraphPage, NinetyNineGridIntervalsFitInBothDirections) {
  window(0.0f, 99.0f, 0.0f, 99.0f);
  graph::GRIDL(plot_, channels_, {1.0f, 1.0f}, {0.0f, 0.0f, 99.0f, 99.0f}, 1);
  // Ninety-nine lines each way, two records each, and a closing lift; no message.
  EXPECT_EQ(drawn().size(), 5u + 2u * 99u + 2u * 99u + 1u);
  EXPECT_EQ(console(), "");
}

TEST_F(GraphPage, GridLinesFollowTheirPatternInSteps) {
  window(0.0f, 10.0f, 0.0f, 10.0f);
  // 0.05 inch is about 51 plotter units, hence 6298, 6248, 6197.
  plot_.setPatternStep(0.05f);
  graph::GRIDL(plot_, channels_, {10.0f, 20.0f}, {0.0f, 0.0f, 10.0f, 10.0f}, 2);
  const auto records = drawn();
  // One vertical line of 5 inches in 0.05-inch steps (the last one short of
  // the far edge), alternately down and up; no horizontal line fits.
  EXPECT_EQ(records[5], "PU;PA  9144,  6298;");
  EXPECT_EQ(records[6], "PD;PA  9144,  6248;");
  EXPECT_EQ(records[7], "PU;PA  9144,  6197;");
  // Five inches in 0.05-inch steps is about 100 steps; the bounds allow for how the last short
  // step is rounded.
  EXPECT_GE(records.size(), 5u + 1u + 99u + 1u);
  EXPECT_LE(records.size(), 5u + 1u + 100u + 1u);
  // Without a horizontal line the pen is lifted at the lower right corner.
  EXPECT_EQ(records.back(), "PU;PA  9144,  1219;");
}

TEST_F(GraphPage, GridIncrementThatDoesNotFitDrawsNoLinesOfItsDirection) {
  window(0.0f, 10.0f, 0.0f, 10.0f);
  graph::GRIDL(plot_, channels_, {0.0f, 5.0f}, {0.0f, 0.0f, 10.0f, 10.0f}, 1);
  const auto records = drawn();
  // Frame, two horizontal lines at 5 and 10, and the closing lift.
  EXPECT_EQ(records.size(), 5u + 4u + 1u);
  EXPECT_EQ(records[5], "PU;PA  9144,  3759;");
  EXPECT_EQ(console(), " Grid Error: X increment does not fit the axis\n");
}

}  // namespace

namespace {

// ---- Windows outside the design ----

TEST_F(GraphPage, HostileWindowsFinishWithBoundedOutput) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float big = std::numeric_limits<float>::max();
  struct Case {
    float S, D, E;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 10.0f},   {0.0f, -1.0f, 10.0f},   {5.0f, 1.0f, 5.0f},     {0.0f, nan, 1.0f},
      {nan, 1.0f, 2.0f},     {0.0f, 1.0f, inf},      {-big, big, big},       {0.0f, 1e-30f, 1.0f},
      {1e30f, 1e37f, 1e38f}, {0.0f, 1e-44f, 1e-40f}, {-1e-7f, 1e-8f, 1e-7f},
  };
  for (const auto& c : cases) {
    // window itself takes the degenerate spans, so the mapping may hold zero, NaN or infinite
    // scales.
    window(c.S, c.E, c.S, c.E);
    graph::XSCALE(plot_, c.S, c.D, c.E);
    graph::YSCALE(plot_, c.S, c.D, c.E);
    graph::GRDLB(plot_, channels_, {c.D, c.D}, {c.S, c.S, c.E, c.E}, 1.0f, 1.0f);
    graph::GRIDL(plot_, channels_, {c.D, c.D}, {c.S, c.S, c.E, c.E}, 3);
  }
  const auto records = drawn();
  // Every routine must finish: fewer than 20000 records in all, and none wider than a 19-character
  // move such as "PU;PA  1524,  1219;", so no coordinate is printed in a wider form.
  EXPECT_LT(records.size(), 20000u);
  for (const auto& r : records) EXPECT_LE(r.size(), 19u) << r;
}

}  // namespace
