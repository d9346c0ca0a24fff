// A whole graph page drawn through the recording plotter: the calls of the
// plot dialogue, in inches and texts, with no HPGL in between.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "graph/plot_dialogue.h"
#include "plot/recording_plotter.h"
#include "records/channels.h"
#include "records/dialogue_io.h"
#include "records/replies.h"
#include "temp_folder.h"

namespace {

using plottest::Call;
using plottest::describe;

// The plot dialogue on a scripted console, drawing y = x^2 at x = -2..2.
struct RecordedPage {
  explicit RecordedPage(const std::string& console)
      : in(console), channels(in, out), replies(channels), io(channels, replies), dialogue(io, plot) {
    plot.presetCharacterSize(plot::START_CHARACTER_SIZE);
  }
  void rcplt() { dialogue.RCPLT(x, y); }

  // The calls other than moves, described.
  std::vector<std::string> drawnBesideMoves() const {
    std::vector<std::string> kept;
    for (const Call& c : plot.calls) {
      if (!c.isMove()) kept.push_back(describe(c));
    }
    return kept;
  }
  // The index of the first call with this description.
  size_t indexOf(const std::string& description) const {
    for (size_t i = 0; i < plot.calls.size(); ++i) {
      if (describe(plot.calls[i]) == description) return i;
    }
    ADD_FAILURE() << "no call " << description;
    return plot.calls.size();
  }

  std::istringstream in;
  std::ostringstream out;
  records::Channels channels;
  records::ReplyReader replies;
  records::DialogueIo io;
  plottest::RecordingPlotter plot;
  graph::PlotDialogue dialogue;
  std::vector<float> x{-2.0f, -1.0f, 0.0f, 1.0f, 2.0f};
  std::vector<float> y{4.0f, 1.0f, 0.0f, 1.0f, 4.0f};
};

// Window -2..2 by 1 and 0..4 by 1, axis titles, no title lines, solid line
// without steps in pen 2, no legend.
const std::string NEW_LAYOUT = "-2 2 1\n0 4 1\nface.plt\nRadius\nHeight\nn\nn\n0 1\n2\nn\n";

// The frame runs from (1.5, 1.2) to (9, 6.2) inches: 1.875 inches per x unit
// and 1.25 inches per y unit.
float pageX(float u) { return 1.5f + 1.875f * (u + 2.0f); }
float pageY(float v) { return 1.2f + 1.25f * v; }

void expectMove(const Call& c, Call::Kind kind, float x, float y) {
  EXPECT_EQ(c.kind, kind) << describe(c);
  EXPECT_TRUE(c.at(x, y)) << describe(c) << " expected at " << x << " " << y;
}

TEST(RecordedGraphPage, PageOpensThenCurveFrameGridAxesLabelsAndTitles) {
  RecordedPage page(NEW_LAYOUT);
  page.rcplt();
  const std::vector<std::string> besideMoves = {
      "open face.plt", "pen 2",  // the curve in its pen
      "pen 1",                   // the furniture in the frame pen
      "label -2.0", "label -1.0", "label 0.", "label 1.0 ", "label 2.0 ",  // x labels
      "text upward", "label 1.0 ", "label 2.0 ", "label 3.0 ", "label 4.0 ", "text along x",
      "label Radius", "text upward", "label Height", "text along x"};
  EXPECT_EQ(page.drawnBesideMoves(), besideMoves);
  EXPECT_TRUE(page.plot.isOpen()) << "a graph page stays open for more curves";

  // The curve: without steps, one move per sample, on the parabola.
  const std::vector<Call>& calls = page.plot.calls;
  ASSERT_GE(calls.size(), 7u);
  expectMove(calls[2], Call::UP, pageX(-2.0f), pageY(4.0f));
  for (size_t i = 1; i < page.x.size(); ++i) {
    expectMove(calls[2 + i], Call::DOWN, pageX(page.x[i]), pageY(page.y[i]));
  }

  // The frame, then grid lines from the top down and from the right leftward.
  const size_t frame = page.indexOf("pen 1") + 1;
  const float corners[][2] = {{1.5f, 1.2f}, {9.0f, 1.2f}, {9.0f, 6.2f}, {1.5f, 6.2f}, {1.5f, 1.2f}};
  for (size_t i = 0; i < 5; ++i) {
    expectMove(calls[frame + i], i == 0 ? Call::UP : Call::DOWN, corners[i][0], corners[i][1]);
  }
  size_t next = frame + 5;
  for (float u : {-1.0f, 0.0f, 1.0f, 2.0f}) {
    expectMove(calls[next++], Call::UP, pageX(u), 6.2f);
    expectMove(calls[next++], Call::DOWN, pageX(u), 1.2f);
  }
  for (float v : {1.0f, 2.0f, 3.0f, 4.0f}) {
    expectMove(calls[next++], Call::UP, 9.0f, pageY(v));
    expectMove(calls[next++], Call::DOWN, 1.5f, pageY(v));
  }
  expectMove(calls[next++], Call::UP, 9.0f, 6.2f);
  // The x axis line along the bottom edge.
  expectMove(calls[next++], Call::UP, 1.5f, 1.2f);
  expectMove(calls[next++], Call::DOWN, 9.0f, 1.2f);

  // Each x label ends half its width per character left of its tick, 1.1
  // character heights below the frame; "-2.0" is two words of 0.114 inch.
  const size_t firstLabel = page.indexOf("label -2.0");
  expectMove(calls[firstLabel - 1], Call::UP, 1.5f - 2.0f * 0.114f, 1.2f - 1.1f * 0.15f);
  // The y label "1.0 " stands 0.3 character heights left of the frame.
  const size_t firstYLabel = page.indexOf("text upward") + 2;
  EXPECT_EQ(describe(calls[firstYLabel]), "label 1.0 ");
  expectMove(calls[firstYLabel - 1], Call::UP, 1.5f - 0.3f * 0.15f,
             pageY(1.0f) - 2.0f * 0.114f + 0.114f / 2.0f);
  // After the labels the pen is lifted at the page origin.
  expectMove(calls[page.indexOf("text along x") + 1], Call::UP, 0.0f, 0.0f);
  // "Radius" centred under the frame, 2.5 character heights below it.
  expectMove(calls[page.indexOf("label Radius") - 1], Call::UP, 5.25f - 3.0f * 0.114f,
             1.2f - 2.5f * 0.15f);
}

TEST(RecordedGraphPage, LegendAndTitleLinesSetTheirCharacterSizesAndRestoreThem) {
  RecordedPage page("-2 2 1\n0 4 1\nface.plt\nRadius\nHeight\ny\nLower line\ny\nUpper line\n"
                    "0 1\n2\ny\nparabola\ny = x*x\n");
  page.rcplt();
  std::vector<std::string> shown = page.drawnBesideMoves();
  ASSERT_GE(shown.size(), 9u);
  // The legend entry follows the curve, in characters two thirds the size.
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 7),
            (std::vector<std::string>{"open face.plt", "pen 2", "size 0.076 0.100",
                                      "legend parabola", "legend y = x*x", "size 0.114 0.150",
                                      "pen 1"}));
  // The title lines come last; the upper one 1.5 times larger.
  EXPECT_EQ(std::vector<std::string>(shown.end() - 4, shown.end()),
            (std::vector<std::string>{"label Lower line", "size 0.171 0.225", "label Upper line",
                                      "size 0.114 0.150"}));
  EXPECT_EQ(page.plot.characterSize().width, 0.114f);

  // With a legend the frame ends at (8.7, 6.0); the legend line starts 1.5
  // legend characters right of it, 1.5 legend characters below its top.
  const std::vector<Call>& calls = page.plot.calls;
  const size_t legend = page.indexOf("size 0.076 0.100");
  const float w = 0.114f * 2.0f / 3.0f;
  const float h = 0.15f * 2.0f / 3.0f;
  expectMove(calls[legend + 1], Call::UP, 8.7f + 1.5f * w, 6.0f - 1.5f * h);
  // The lower title sits a third of a character height above the frame.
  expectMove(calls[page.indexOf("label Lower line") - 1], Call::UP, 1.5f + 0.114f, 6.0f + 0.05f);
  expectMove(calls[page.indexOf("label Upper line") - 1], Call::UP, 1.5f + 0.114f, 6.2f);
}

// The same page through the HPGL plot device gives the fixture: every move the
// recorder saw is the fixture's pen record in the same order, within the
// 1/1016-inch plotter unit, and every label its LB record.
TEST(RecordedGraphPage, HpglFixtureHoldsTheRecordedCallsInPlotterUnits) {
  RecordedPage page(NEW_LAYOUT);
  page.rcplt();
  std::istringstream fixture(lenstest::readFile(LENS_FIXTURES "/graph/rcplt_first_page.plt"));
  std::vector<std::string> records;
  for (std::string line; std::getline(fixture, line);) {
    if (line.rfind("PU;PA", 0) == 0 || line.rfind("PD;PA", 0) == 0 || line.rfind("LB", 0) == 0) {
      records.push_back(line);
    }
  }
  std::vector<const Call*> drawn;
  for (const Call& c : page.plot.calls) {
    if (c.isMove() || c.kind == Call::LABEL) drawn.push_back(&c);
  }
  ASSERT_EQ(drawn.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const Call& c = *drawn[i];
    const std::string& r = records[i];
    if (c.kind == Call::LABEL) {
      EXPECT_EQ(r, "LB" + c.text);
      continue;
    }
    EXPECT_EQ(r.substr(0, 2), c.kind == Call::DOWN ? "PD" : "PU") << i;
    const float x = static_cast<float>(std::atoi(r.substr(5, 6).c_str())) / 1016.0f;
    const float y = static_cast<float>(std::atoi(r.substr(12, 6).c_str())) / 1016.0f;
    EXPECT_NEAR(x, c.x, 0.0025f) << i << " " << r;
    EXPECT_NEAR(y, c.y, 0.0025f) << i << " " << r;
  }
}

}  // namespace
