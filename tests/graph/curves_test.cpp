#include "graph/curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <span>
#include <limits>
#include <string>
#include <vector>

#include "graph_page.h"
#include "plot/plot_device.h"

namespace {

using lenstest::readFile;

using graphtest::splitLines;

// A pen move record read back: pen down or up and the plotter position.
struct Move {
  bool down;
  int x, y;
};

Move moveOf(const std::string& record) {
  EXPECT_EQ(record.size(), 19u) << record;
  if (record.size() != 19u) return {false, 0, 0};
  return {record.rfind("PD;PA", 0) == 0, std::atoi(record.substr(5, 6).c_str()),
          std::atoi(record.substr(12, 6).c_str())};
}

// The shared page, with the curve plotter and the moves read back.
class CurvePage : public graphtest::GraphPageFixture {
 protected:
  std::vector<Move> moves() {
    std::vector<Move> result;
    for (const auto& record : drawn()) result.push_back(moveOf(record));
    return result;
  }

  graph::CurvePlotter curves_;
};

// Samples crowded towards the start: X(i) = 10 ((i - 1) / (N - 1))^2.
struct Crowded {
  std::vector<float> x, y;
  explicit Crowded(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n - 1);
      x.push_back(10.0f * t * t);
      y.push_back(t);
    }
  }
};

size_t downMoves(const std::vector<Move>& moves) {
  size_t n = 0;
  for (const auto& m : moves) n += m.down ? 1 : 0;
  return n;
}

// ---- PLIMIT ----

TEST(PLIMIT, ClampsIntoTheWindowInTheAxisDirection) {
  struct Case {
    float v, s, e, scale, result;
  };
  const Case cases[] = {
      {5.0f, 0.0f, 10.0f, 1.0f, 5.0f},
      {-1.0f, 0.0f, 10.0f, 1.0f, 0.0f},
      {11.0f, 0.0f, 10.0f, 1.0f, 10.0f},
      {5.0f, 10.0f, 0.0f, -1.0f, 5.0f},
      {11.0f, 10.0f, 0.0f, -1.0f, 10.0f},
      {-1.0f, 10.0f, 0.0f, -1.0f, 0.0f},
      // A zero scale takes the reversed tests.
      {11.0f, 10.0f, 0.0f, 0.0f, 10.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(graph::PLIMIT(c.v, c.s, c.e, c.scale), c.result)
        << c.v << " in " << c.s << ".." << c.e;
  }
}

// ---- RAPLC ----

TEST_F(CurvePage, NoStepsDrawsOneMovePerFurtherSample) {
  const float x[] = {0.0f, 1.0f, 2.0f, 3.0f};
  const float y[] = {0.0f, 1.0f, 4.0f, 9.0f};
  EXPECT_EQ(curves_.RAPLC(plot_, x, y, {0.0f, 0.0f, 3.0f, 9.0f}, 0, 1), "");
  const auto m = moves();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_FALSE(m[0].down);
  EXPECT_EQ(m[0].x, 1524);
  EXPECT_EQ(m[0].y, 1219);
  // Each further move is at a sample: x = 1.5 + 2.5 i inches.
  const int expectedX[] = {4064, 6604, 9144};
  const int expectedY[] = {1783, 3477, 6298};  // 1.2 + 5 y / 9, up to spline rounding
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(m[i + 1].down);
    EXPECT_EQ(m[i + 1].x, expectedX[i]);
    EXPECT_NEAR(m[i + 1].y, expectedY[i], 1);
  }
}

TEST_F(CurvePage, ThreeStepsDrawFourMovesPerInterval) {
  const float x[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
  const float y[] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
  curves_.RAPLC(plot_, x, y, {0.0f, -1.0f, 4.0f, 2.0f}, 3, 1);
  const auto m = moves();
  ASSERT_EQ(m.size(), 1u + 4u * 4u);
  EXPECT_EQ(downMoves(m), 16u);
  // Quarter steps of 1.875 inches along x.
  EXPECT_EQ(m[1].x, 1999);
  EXPECT_EQ(m[4].x, 3429);
}

TEST_F(CurvePage, SevenThousandAndOneSamplesAreDrawnAtTheSamples) {
  const Crowded c(7001);
  curves_.RAPLC(plot_, c.x, c.y, {0.0f, 0.0f, 10.0f, 1.0f}, 0, 1);
  const auto m = moves();
  ASSERT_EQ(m.size(), 7001u);
  // Sample 1001 lies at x = 10 (1000 / 7000)^2 = 0.204, page 1.653 inches.
  EXPECT_EQ(m[1000].x, 1679);
}

TEST_F(CurvePage, BeyondTheLimitTheCurveIsResampledEvenly) {
  // 3501 samples with one step between: 7002 points exceed 7001, so 3501
  // equally spaced working points over [0, 10] are drawn with one spline
  // point between neighbours.
  const Crowded c(3501);
  curves_.RAPLC(plot_, c.x, c.y, {0.0f, 0.0f, 10.0f, 1.0f}, 1, 1);
  const auto m = moves();
  ASSERT_EQ(m.size(), 1u + 7000u);
  // Working point 1001 at x = 1000 * 20 / 7000 = 2.857, page 3.643 inches,
  // not at sample 1001 (x = 0.816).
  EXPECT_NEAR(m[2000].x, 3701, 1);
  EXPECT_NEAR(m[7000].x, 9144, 1);
}

TEST_F(CurvePage, PointsOutsideTheWindowRunAlongTheFrame) {
  const float x[] = {0.0f, 1.0f, 2.0f};
  const float y[] = {0.0f, 20.0f, -5.0f};
  curves_.RAPLC(plot_, x, y, {0.5f, 0.0f, 1.5f, 10.0f}, 0, 1);
  const auto m = moves();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].x, 1524);  // x 0 clamped to the window start 0.5
  EXPECT_EQ(m[0].y, 1219);
  EXPECT_EQ(m[1].y, 6298);  // above the top: on the top edge
  EXPECT_EQ(m[2].x, 9144);  // beyond the right edge
  EXPECT_EQ(m[2].y, 1219);  // below the bottom
}

TEST_F(CurvePage, ReversedWindowClampsWithTheReversedTests) {
  const float x[] = {0.0f, 1.0f, 2.0f, 3.0f};
  const float y[] = {0.0f, 20.0f, -5.0f, 5.0f};
  curves_.RAPLC(plot_, x, y, {0.0f, 10.0f, 3.0f, 0.0f}, 3, 1);
  EXPECT_LT(plot_.mapping().yScale, 0.0f);
  const auto m = moves();
  ASSERT_EQ(m.size(), 1u + 12u);
  EXPECT_EQ(m[0].y, 6298);  // 0 is the window's stop, at the top
  EXPECT_EQ(m[4].y, 1219);  // 20 beyond the start 10, at the bottom
  EXPECT_EQ(m[8].y, 6298);  // -5 beyond the stop 0, at the top
  for (const auto& move : m) {
    EXPECT_GE(move.y, 1219);
    EXPECT_LE(move.y, 6298);
  }
}

TEST_F(CurvePage, CurveSetsThePageMapping) {
  const float x[] = {0.0f, 1.0f};
  const float y[] = {0.0f, 1.0f};
  curves_.RAPLC(plot_, x, y, {-2.0f, 4.0f, 8.0f, -1.0f}, 0, 1);
  const plot::DataMapping& p = plot_.mapping();
  EXPECT_EQ(p.xData0, -2.0f);
  EXPECT_EQ(p.yData0, 4.0f);
  EXPECT_EQ(p.xScale, 0.75f);
  EXPECT_EQ(p.yScale, -1.0f);
  // The window ends are subtracted in double precision: in single precision
  // 0.7 - 0.1 would give a scale of 12.500001.
  curves_.RAPLC(plot_, x, y, {0.1f, 0.0f, 0.7f, 1.0f}, 0, 1);
  EXPECT_EQ(plot_.mapping().xScale, 12.5f);
}

TEST_F(CurvePage, CurvesOutsideTheDesignAreRefusedWithAMessage) {
  struct Case {
    std::vector<float> x, y;
    float Xs, Xe;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{0.0f, 1.0f},
       {0.0f, 1.0f},
       2.0f,
       2.0f,
       " Curve not drawn: axis start and stop must be different numbers\n"},
      {{0.0f}, {0.0f}, 0.0f, 1.0f, " Curve not drawn: fewer than two samples\n"},
      {{}, {}, 0.0f, 1.0f, " Curve not drawn: fewer than two samples\n"},
      {{0.0f, 1.0f, 1.0f},
       {0.0f, 1.0f, 2.0f},
       0.0f,
       1.0f,
       " Curve not drawn: sample x values must increase strictly\n"},
      {{1.0f, 0.0f},
       {0.0f, 1.0f},
       0.0f,
       1.0f,
       " Curve not drawn: sample x values must increase strictly\n"},
  };
  for (const auto& c : cases) {
    console_.str("");
    curves_.RAPLC(plot_, channels_, c.x, c.y, {c.Xs, 0.0f, c.Xe, 1.0f}, 0, 1);
    EXPECT_EQ(console(), c.message);
    EXPECT_EQ(plot_.mapping().yScale, 5.0f);  // the mapping is set all the same
  }
  EXPECT_EQ(plot_.mapping().xScale, 7.5f);
  EXPECT_TRUE(drawn().empty());
}

TEST_F(CurvePage, TooManySamplesAreRefused) {
  const Crowded c(graph::CurvePlotter::MAX_SAMPLES + 1);
  EXPECT_EQ(curves_.RAPLC(plot_, c.x, c.y, {0.0f, 0.0f, 10.0f, 1.0f}, 0, 1),
            "Curve not drawn: more than 32768 samples");
  EXPECT_TRUE(drawn().empty());
}

TEST_F(CurvePage, MostSamplesAreResampled) {
  const Crowded c(graph::CurvePlotter::MAX_SAMPLES);
  curves_.RAPLC(plot_, c.x, c.y, {0.0f, 0.0f, 10.0f, 1.0f}, 0, 1);
  EXPECT_EQ(moves().size(), 7001u);
}

TEST_F(CurvePage, StepCountsOutsideTheirRangeAreTakenAtTheNearestEnd) {
  const float x[] = {0.0f, 1.0f, 2.0f};
  const float y[] = {0.0f, 1.0f, 0.0f};
  EXPECT_EQ(curves_.RAPLC(plot_, x, y, {0.0f, 0.0f, 2.0f, 1.0f}, -1, 1),
            "Steps between data below 0 taken as 0");
  // 6999 steps leave two working points, the ends, with 6999 points between.
  curves_.RAPLC(plot_, channels_, x, y, {0.0f, 0.0f, 2.0f, 1.0f}, 100000, 1);
  EXPECT_EQ(console(), " Steps between data above 6999 taken as 6999\n");
  const auto m = moves();
  ASSERT_EQ(m.size(), 3u + 1u + 7000u);
  EXPECT_EQ(downMoves(m), 2u + 7000u);
}

// ---- TRACEL ----

TEST_F(CurvePage, LegendEntriesOfTwoRows) {
  plot_.setFrame(graph::LEGEND_GRAPH_FRAME);
  plot_.setPatternStep(0.05f);
  graph::TRACEL(plot_, 1, 1, "An upper label too long", "Design 1            ");
  graph::TRACEL(plot_, 2, 2, "                ", "a lower label cut at twenty");
  EXPECT_EQ(drawn(), splitLines(readFile(LENS_FIXTURES "/graph/axes_legend_rows_1_2.hpgl")));
  EXPECT_EQ(plot_.characterSize().width, 0.114f);
  EXPECT_EQ(plot_.characterSize().height, 0.15f);
}

TEST_F(CurvePage, LegendLineIsEightStepsAtTheLegendColumn) {
  plot_.setFrame(graph::LEGEND_GRAPH_FRAME);
  plot_.setPatternStep(0.05f);
  graph::TRACEL(plot_, 3, 1, "", "");
  const auto records = drawn();
  ASSERT_GE(records.size(), 11u);
  EXPECT_EQ(records[0], "SI 0.127, 0.167;");
  // Row 3 starts 0.6 inch below row 1: at 5.25 inches instead of 5.85.
  EXPECT_EQ(records[1], "PU;PA  8955,  5334;");
  for (int i = 2; i < 10; ++i) EXPECT_EQ(records[i].substr(0, 5), "PD;PA") << i;
  EXPECT_EQ(records[9], "PD;PA  9362,  5334;");
  EXPECT_EQ(records[10].substr(0, 5), "PU;PA");
  EXPECT_EQ(records[11], "DI1.,0.;LB ");
  EXPECT_EQ(records.back(), "SI 0.190, 0.250;");
}

}  // namespace

namespace {

TEST_F(CurvePage, UnrepresentableSampleValuesStillGiveBoundedRecords) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float big = std::numeric_limits<float>::max();
  const float x[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
  const float y[] = {0.0f, nan, inf, -big, big};
  const float tiny[] = {0.0f, 1e-45f, 3e-45f, 4e-45f, 6e-45f};
  plot_.setPatternStep(0.05f);
  curves_.RAPLC(plot_, x, y, {0.0f, 0.0f, 4.0f, 1.0f}, 3, 2);
  curves_.RAPLC(plot_, tiny, x, {0.0f, 0.0f, 6e-45f, 4.0f}, 3, 2);
  curves_.RAPLC(plot_, x, y, {-big, -big, big, big}, 3, 2);
  for (const auto& record : drawn()) EXPECT_EQ(record.size(), 19u) << record;
}

}  // namespace

namespace {

// ---- Samples without a finite value ----

// The page started afresh, so that each curve is read back alone.
void startPage(plot::PlotDevice& plot, const lenstest::TempFolder& folder) {
  plot.PINITF(2, folder.name("p.plt"));
  plot.setFrame(graph::GRAPH_FRAME);
}

TEST_F(CurvePage, SamplesWithoutAFiniteValueBreakTheCurve) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::vector<float> y;
    int32_t steps;
    std::vector<bool> down;  // pen of each move, in order
    const char* note;
  };
  const std::vector<Case> cases = {
      {"a gap inside", {0.0f, 1.0f, nan, 3.0f, 4.0f}, 0, {false, true, false, true},
       "Samples without a finite value left out of the curve: 1"},
      {"an unlit edge", {0.0f, 1.0f, 2.0f, -inf, -inf}, 0, {false, true, true},
       "Samples without a finite value left out of the curve: 2"},
      {"lone samples are dots", {0.0f, inf, 2.0f, nan, 4.0f}, 3,
       {false, true, false, true, false, true},
       "Samples without a finite value left out of the curve: 2"},
      {"with a step note", {nan, 1.0f, 2.0f, 3.0f, 4.0f}, -1, {false, true, true, true},
       "Steps between data below 0 taken as 0; Samples without a finite value left out of the "
       "curve: 1"},
  };
  const float x[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startPage(plot_, folder_);
    EXPECT_EQ(curves_.RAPLC(plot_, x, c.y, {0.0f, 0.0f, 4.0f, 4.0f}, c.steps, 1), c.note);
    const auto m = moves();
    ASSERT_EQ(m.size(), c.down.size());
    for (size_t i = 0; i < m.size(); ++i) {
      EXPECT_EQ(m[i].down, c.down[i]) << i;
      // Every move lies at a finite sample: x = 1.5 + 1.875 X inches, y = 1.2 + 1.25 Y.
      const auto at = static_cast<size_t>(std::lround((m[i].x / 1016.0 - 1.5) / 1.875));
      ASSERT_LT(at, 5u);
      EXPECT_TRUE(std::isfinite(c.y[at])) << "move " << i << " at sample " << at;
      EXPECT_NEAR(m[i].y, (1.2 + 1.25 * c.y[at]) * 1016.0, 2.0) << i;  // plotter units truncated
    }
  }
}

TEST_F(CurvePage, EachFinitePieceIsTheCurveOfItsSamplesAlone) {
  // A smooth curve with its last samples unlit: what is drawn is exactly the
  // curve through the lit samples, with the same steps and resampling.
  const Crowded c(4000);
  std::vector<float> y = c.y;
  for (size_t i = 3000; i < y.size(); ++i) y[i] = -std::numeric_limits<float>::infinity();
  curves_.RAPLC(plot_, c.x, y, {0.0f, 0.0f, 10.0f, 1.0f}, 2, 1);
  const auto broken = drawn();
  startPage(plot_, folder_);
  graph::CurvePlotter alone;
  const std::span<const float> litX(c.x.data(), 3000), litY(c.y.data(), 3000);
  alone.RAPLC(plot_, litX, litY, {0.0f, 0.0f, 10.0f, 1.0f}, 2, 1);
  EXPECT_EQ(broken, drawn());
  EXPECT_GT(broken.size(), 1000u);
  for (const auto& record : broken) EXPECT_EQ(record.find('*'), std::string::npos) << record;
}

TEST_F(CurvePage, FewerThanTwoFiniteSamplesDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float x[] = {0.0f, 1.0f, 2.0f};
  const float y[] = {nan, 1.0f, -std::numeric_limits<float>::infinity()};
  EXPECT_EQ(curves_.RAPLC(plot_, x, y, {0.0f, 0.0f, 2.0f, 1.0f}, 0, 1),
            "Curve not drawn: fewer than two samples with a finite value");
  EXPECT_TRUE(drawn().empty());
}

}  // namespace
