// The drawing interface's own routines, seen through the recording plotter:
// what reaches an implementation, in inches, and the state kept apart from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot/recording_plotter.h"

namespace {

using plottest::Call;
using plottest::describe;
using plottest::RecordingPlotter;

// Before any openPage the routines still update the plotter's own state, shown here by the
// character size, yet record no call, and closePage does nothing.
TEST(Plotter, NothingReachesTheTargetBeforeTheFirstPageButTheStateIsKept) {
  RecordingPlotter plot;
  plot.PPEN(2);
  plot.MOVEAP(plot::PEN_DOWN, 1.0f, 1.0f);
  plot.MOVEPP(plot::PEN_DOWN, 2.0f, 2.0f, 2);
  plot.LTSIZE(0.2f, 0.3f);
  plot.direction(true);
  plot.textLabel("AB");
  plot.legendLabel("CD");
  plot.closePage();
  EXPECT_TRUE(plot.calls.empty());
  EXPECT_FALSE(plot.pageOpenedBefore());
  EXPECT_EQ(plot.characterSize().width, 0.2f);
  EXPECT_EQ(plot.characterSize().height, 0.3f);
}

TEST(Plotter, EveryRoutinePassesItsCallOnOnceAPageIsOpen) {
  RecordingPlotter plot;
  // Only trailing blanks are cut from the name, so the two leading blanks survive into the
  // recorded open text.
  plot.openPage("  first page.plt   ");
  plot.PPEN(3);
  plot.MOVEAP(plot::PEN_UP, 1.5f, 1.2f);
  plot.MOVEAP(plot::PEN_DOWN, 9.0f, 1.2f);
  plot.MOVEAP(0, 5.0f, 5.0f);  // neither up nor down: nothing
  // A pen value of 2 is ignored just as 0 is: no move appears in the expected list.
  plot.MOVEAP(2, 5.0f, 5.0f);
  plot.LTSIZE(0.114f, 0.15f);
  plot.direction(true);
  plot.textLabel("Height");
  plot.direction(false);
  plot.legendLabel("Design 1");
  plot.closePage();
  EXPECT_EQ(describe(plot.calls),
            (std::vector<std::string>{"open   first page.plt", "pen 3", "up 1.500 1.200",
                                      "down 9.000 1.200", "size 0.114 0.150", "text upward",
                                      "label Height", "text along x", "legend Design 1",
                                      "close"}));
  EXPECT_FALSE(plot.isOpen());
  EXPECT_TRUE(plot.pageOpenedBefore()) << "a closed page was still opened in this run";
}

// The first name is cut to its first forty characters. The second has 9 plus 31 blank characters
// before the "x", so the "x" is cut and the trailing blanks are then removed.
TEST(Plotter, PageNameKeepsFortyCharactersLessTrailingBlanks) {
  RecordingPlotter plot;
  const std::string forty = std::string(36, 'n') + ".plt";
  plot.openPage(forty + "ignored");
  plot.openPage("short.plt" + std::string(31, ' ') + "x");
  ASSERT_EQ(plot.calls.size(), 2u);
  EXPECT_EQ(plot.calls[0].text, forty);
  EXPECT_EQ(plot.calls[1].text, "short.plt");
}

TEST(Plotter, PatternedLineStepsAlongTheLineInInches) {
  // One inch in 0.05-inch steps: 19 whole steps fit before the single-
  // precision rest falls just short of a step. Pattern 2 alternates down, up.
  RecordingPlotter plot;
  plot.openPage("p.plt");
  plot.setPatternStep(0.05f);
  plot.MOVEPP(plot::PEN_UP, 1.0f, 2.0f, 2);
  plot.MOVEPP(plot::PEN_DOWN, 1.6f, 2.8f, 2);  // one inch at 3-4-5 slope
  // The calls are the open, then the pen-up move to the start, then one call per 0.05-inch step.
  ASSERT_EQ(plot.calls.size(), 1u + 1u + 19u);
  EXPECT_TRUE(plot.calls[1].at(1.0f, 2.0f));
  EXPECT_EQ(plot.calls[1].kind, Call::UP);
  for (size_t k = 1; k <= 19; ++k) {
    const Call& c = plot.calls[1 + k];
    const float along = 0.05f * static_cast<float>(k);
    // Each step lies on the direction (0.6, 0.8), the unit vector of the 3-4-5 slope, so a step
    // "along" inches from the start sits at these offsets.
    EXPECT_TRUE(c.at(1.0f + 0.6f * along, 2.0f + 0.8f * along, 1.0e-5f)) << k << describe(c);
    EXPECT_EQ(c.kind, k % 2 == 1 ? Call::DOWN : Call::UP) << k;
  }
}

TEST(Plotter, DataMappingPlacesValuesFromTheFrameOrigin) {
  RecordingPlotter plot;
  plot.setFrame({1.5f, 1.2f, 9.0f, 6.2f});
  // The checks read as page = frame origin + scale × (value − base). For example, pageX(2) = 1.5 +
  // 1.875 × (2 + 2) = 9.0 and pageY(0) = 1.2 − 0.5 × (0 − 10) = 6.2.
  plot.setMapping({-2.0f, 10.0f, 1.875f, -0.5f});
  EXPECT_FLOAT_EQ(plot.pageX(-2.0f), 1.5f);
  EXPECT_FLOAT_EQ(plot.pageX(2.0f), 9.0f);
  EXPECT_FLOAT_EQ(plot.pageY(10.0f), 1.2f);
  EXPECT_FLOAT_EQ(plot.pageY(0.0f), 6.2f);
}

}  // namespace
