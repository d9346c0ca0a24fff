// Feed models: each level where its definition puts it, the table read and
// interpolated as measured, and every malformed text refused with its place.
#include "radiation/feed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <variant>

namespace {

// Multiplying by DEGREE turns degrees into radians, the unit that power(), phase() and reachRad()
// use.
constexpr double DEGREE = std::numbers::pi / 180.0;

// power() returns power, not field, so decibels are 10 log10 of the ratio.
double db(double power) { return 10.0 * std::log10(power); }

// std::get throws if readFeedText returned a refusal string instead of a FeedText, so feedOf suits
// only texts that are accepted.
radiation::Feed feedOf(const std::string& text) {
  return radiation::analyticFeed(std::get<radiation::FeedText>(radiation::readFeedText(text)));
}

TEST(FeedModels, LevelsWhereTheirDefinitionsPutThem) {
  struct Case {
    const char* text;
    double thetaDeg, expectedDb;  // relative to the axis
  };
  // In MODEL:BW,LEVEL, LEVEL is the dB at half of BW: cosq:60,-10 sits at -10 dB at 30 degrees.
  // The Gaussian is quadratic in theta: -12 dB at 20 degrees gives 4 × -12 = -48 at 40 and 81 ×
  // -12 at 180.
  const Case cases[] = {
      {"cos-half:60,-10", 30.0, -10.0},
      // cos^n(theta/2) with n = 10 / (-10 log10 cos 15 deg), at 60 deg.
      {"cos-half:60,-10", 60.0, -10.0 * std::log10(std::cos(30 * DEGREE)) / std::log10(std::cos(15 * DEGREE))},
      {"cosq:60,-10", 30.0, -10.0},
      {"cosq:100,-3", 50.0, -3.0},
      {"cosq:60,-10", 90.0, -INFINITY},                      // nothing behind
      {"cosq:60,-10", 120.0, -INFINITY},
      {"gauss:40,-12", 20.0, -12.0},
      {"gauss:40,-12", 40.0, -48.0},                         // quadratic in theta
      {"gauss:40,-12", 180.0, -12.0 * 81.0},
      {"cos-half:0,0", 170.0, 0.0},                          // isotropic
  };
  for (const Case& c : cases) {
    const radiation::Feed feed = feedOf(c.text);
    // Levels are taken as ratios to the axis power, so any scaling of the pattern cancels.
    const auto axis = feed.pattern->power(0.0), at = feed.pattern->power(c.thetaDeg * DEGREE);
    // Infinite expectations stand for a power of exactly zero, since a logarithm of it could not
    // be compared with EXPECT_NEAR.
    if (std::isinf(c.expectedDb)) {
      EXPECT_EQ(at.e, 0.0) << c.text << " at " << c.thetaDeg;
    } else {
      EXPECT_NEAR(db(at.e / axis.e), c.expectedDb, 1e-6) << c.text << " at " << c.thetaDeg;
    }
    // The analytic models give equal E- and H-plane power at every angle, checked exactly.
    EXPECT_EQ(at.e, at.h) << c.text;
  }
  // For cosq:60,-10, q log10 cos 30° × 10 = -10 gives q = 10 / 0.6247 ≈ 16.0.
  EXPECT_NEAR(feedOf("cosq:60,-10").exponent, -10.0 / (10 * std::log10(std::cos(30 * DEGREE))), 1e-12);
  // cosq's reach is 90 degrees, matching its zero power at and beyond 90.
  EXPECT_DOUBLE_EQ(feedOf("cosq:60,-10").pattern->reachRad(), std::numbers::pi / 2);
}

TEST(FeedModels, TextsRefusedWithWhatWasExpected) {
  struct Case {
    const char* text;
    const char* refusal;  // empty: accepted
  };
  // Beamwidth limits differ by model: cosq refuses 180 but takes 179, while gauss and cos-half go
  // up to, but not including, 360. Every model refuses a level of 0 dB or above. table:feed.csv is
  // accepted as text alone.
  const Case cases[] = {
      {"cos-half:30,-10", ""},
      {"cosq:179,-3", ""},
      {"gauss:359,-1", ""},
      {"table:feed.csv", ""},
      {"horn:30,-10", "a feed model cos-half:BW,LEVEL, cosq:BW,LEVEL, gauss:BW,LEVEL or table:FILE.csv is expected"},
      {"30,-10", "a feed model cos-half:BW,LEVEL, cosq:BW,LEVEL, gauss:BW,LEVEL or table:FILE.csv is expected"},
      {"cosq:30", "cosq:BW,LEVEL with two numbers is expected"},
      {"cosq:30,x", "cosq:BW,LEVEL with two numbers is expected"},
      {"cosq:180,-10", "cosq:BW,LEVEL with a beamwidth above 0 and below 180 degrees is expected"},
      {"gauss:0,-10", "gauss:BW,LEVEL with a beamwidth above 0 and below 360 degrees is expected"},
      {"gauss:30,0", "gauss:BW,LEVEL with a level below 0 dB is expected"},
      {"cosq:30,3", "cosq:BW,LEVEL with a level below 0 dB is expected"},
      {"cos-half:360,-10", "cos-half:BW,LEVEL with a beamwidth below 360 degrees is expected"},
      {"table:", "table:FILE.csv with a file name is expected"},
  };
  for (const Case& c : cases) {
    const auto read = radiation::readFeedText(c.text);
    // get_if gives null when the text was accepted, and that case is compared as an empty refusal.
    const auto* refusal = std::get_if<std::string>(&read);
    EXPECT_EQ(refusal ? *refusal : std::string(), c.refusal) << c.text;
  }
}

TEST(FeedTable, PassesThroughItsRowsWithoutOvershootAndEndsAtItsLastAngle) {
  // A \r\n ending and spaces around -30 are included to show they are read past. Rows 20 and 30
  // share -6 dB in the E-plane.
  const std::string text =
      "theta_deg,e_plane_db,h_plane_db\n"
      "0,0,0\n10,-1,-0.5\n20,-6,-2\n30,-6,-5\r\n40, -30 ,-12\n";
  // The file name given here starts every refusal message, as the malformed-table cases show.
  const auto read = radiation::readFeedTable(text, "horn.csv");
  ASSERT_TRUE(std::holds_alternative<radiation::FeedTable>(read)) << std::get<std::string>(read);
  const radiation::Feed feed = radiation::tableFeed(std::get<radiation::FeedTable>(read), "horn.csv");
  const double rows[][3] = {{0, 0, 0}, {10, -1, -0.5}, {20, -6, -2}, {30, -6, -5}, {40, -30, -12}};
  for (const auto& row : rows) {
    // At each row's angle the interpolant returns the row's dB within 1e-9.
    const auto p = feed.pattern->power(row[0] * DEGREE);
    EXPECT_NEAR(db(p.e), row[1], 1e-9) << row[0];
    EXPECT_NEAR(db(p.h), row[2], 1e-9) << row[0];
  }
  // Between rows the value stays within the rows' range; on the flat stretch it stays flat.
  for (double theta = 0.0; theta <= 40.0; theta += 0.25) {
    const double e = db(feed.pattern->power(theta * DEGREE).e);
    // i picks the pair of rows around theta; the clamp to 3 keeps theta = 40 in the 30–40 pair
    // instead of indexing a sixth row.
    const int i = std::min(3, static_cast<int>(theta / 10));
    // No overshoot: between two rows the level stays within their two values.
    EXPECT_LE(e, std::max(rows[i][1], rows[i + 1][1]) + 1e-9) << theta;
    EXPECT_GE(e, std::min(rows[i][1], rows[i + 1][1]) - 1e-9) << theta;
    // Both rows in 20–30 are -6 dB, so any departure from -6 on that stretch is overshoot.
    if (theta >= 20 && theta <= 30) {
      EXPECT_NEAR(e, -6.0, 1e-9) << theta;
    }
  }
  // Just past the last angle, 40 degrees, the table radiates nothing.
  EXPECT_EQ(feed.pattern->power(40.01 * DEGREE).e, 0.0);
  // A table's reach is its last angle.
  EXPECT_DOUBLE_EQ(feed.pattern->reachRad(), 40 * DEGREE);
}

TEST(FeedTable, MalformedTablesNameFileLineAndWhatWasExpected) {
  struct Case {
    const char* text;
    const char* refusal;
  };
  const Case cases[] = {
      {"", "horn.csv: the header theta_deg,e_plane_db,h_plane_db and at least two rows are expected"},
      {"theta,e,h\n0,0,0\n", "horn.csv line 1: the header theta_deg,e_plane_db,h_plane_db (then optionally "
                               "e_plane_phase_deg,h_plane_phase_deg) is expected, got 'theta,e,h'"},
      {"theta_deg,e_plane_db,h_plane_db,e_plane_phase_deg,h_plane_phase_deg\n0,0,0,0,0\n5,-1,-1,x,0\n",
       "horn.csv line 3: phases e_plane_phase_deg,h_plane_phase_deg from -100000 to 100000 degrees are expected, "
       "got '5,-1,-1,x,0'"},
      {"theta_deg,e_plane_db,h_plane_db,e_plane_phase_deg,h_plane_phase_deg\n0,0,0,0,0\n5,-1,-1,nan,0\n",
       "horn.csv line 3: phases e_plane_phase_deg,h_plane_phase_deg from -100000 to 100000 degrees are expected, "
       "got '5,-1,-1,nan,0'"},
      {"theta_deg,e_plane_db,h_plane_db,e_plane_phase_deg,h_plane_phase_deg\n0,0,0,0,0\n5,-1,-1,0\n",
       "horn.csv line 3: five numbers theta_deg,e_plane_db,h_plane_db,e_plane_phase_deg,h_plane_phase_deg are "
       "expected, got '5,-1,-1,0'"},
      {"theta_deg,e_plane_db,h_plane_db,e_plane_phase_deg\n0,0,0,0\n5,-1,-1,0\n",
       "horn.csv line 1: the header theta_deg,e_plane_db,h_plane_db (then optionally "
       "e_plane_phase_deg,h_plane_phase_deg) is expected, got 'theta_deg,e_plane_db,h_plane_db,e_plane_phase_deg'"},
      {"theta_deg,e_plane_db,h_plane_db\n0,0,0\n", "horn.csv: at least two rows are expected"},
      {"theta_deg,e_plane_db,h_plane_db\n0,0,0\n5,-1\n",
       "horn.csv line 3: three numbers theta_deg,e_plane_db,h_plane_db are expected, got '5,-1'"},
      {"theta_deg,e_plane_db,h_plane_db\n0,0,0\n5,-1,-1,2\n",
       "horn.csv line 3: three numbers theta_deg,e_plane_db,h_plane_db are expected, got '5,-1,-1,2'"},
      {"theta_deg,e_plane_db,h_plane_db\n\n0,0,0\n5,abc,-1\n",
       "horn.csv line 4: three numbers theta_deg,e_plane_db,h_plane_db are expected, got '5,abc,-1'"},
      {"theta_deg,e_plane_db,h_plane_db\n1,0,0\n5,-1,-1\n", "horn.csv line 2: a first angle of 0 degrees is expected, got '1,0,0'"},
      {"theta_deg,e_plane_db,h_plane_db\n0,0,0\n5,-1,-1\n5,-2,-2\n",
       "horn.csv line 4: an angle above the one before is expected, got '5,-2,-2'"},
      {"theta_deg,e_plane_db,h_plane_db\n0,0,0\n181,-1,-1\n",
       "horn.csv line 3: an angle of at most 180 degrees is expected, got '181,-1,-1'"},
      {"theta_deg,e_plane_db,h_plane_db\n0,0,0\n90,inf,-1\n",
       "horn.csv line 3: three numbers theta_deg,e_plane_db,h_plane_db are expected, got '90,inf,-1'"},
  };
  for (const Case& c : cases) {
    const auto read = radiation::readFeedTable(c.text, "horn.csv");
    // ASSERT stops the test if a malformed table was accepted, since std::get on the next line
    // would then throw.
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.text;
    EXPECT_EQ(std::get<std::string>(read), c.refusal);
  }
}

// The phase columns: the rows' values exactly, no overshoot between them (a
// null's 180 degree reversal stays a monotone change), and with the levels an
// interpolation even in theta on the axis: no slope at theta = 0.
TEST(FeedTable, PhaseColumnsAndTheAxisAreInterpolatedFaithfully) {
  // The E-plane phase rises by 180 degrees between 10 and 20 degrees, from 5 to 185.
  const auto read = radiation::readFeedTable(
      "theta_deg,e_plane_db,h_plane_db,e_plane_phase_deg,h_plane_phase_deg\n"
      "0,0,0,0,0\n10,-3,-2,5,2\n20,-12,-8,185,10\n30,-20,-15,190,20\n", "horn.csv");
  ASSERT_TRUE(std::holds_alternative<radiation::FeedTable>(read)) << std::get<std::string>(read);
  const radiation::Feed feed = radiation::tableFeed(std::get<radiation::FeedTable>(read), "horn.csv");
  // hasPhase() is true only when the phase columns were given.
  ASSERT_TRUE(feed.pattern->hasPhase());
  const double rows[4][2] = {{0, 0}, {10, 5}, {20, 185}, {30, 190}};
  // phase() returns radians, so dividing by DEGREE compares it with the rows' degrees.
  for (const auto& row : rows) EXPECT_NEAR(feed.pattern->phase(row[0] * DEGREE).e / DEGREE, row[1], 1e-9);
  EXPECT_NEAR(feed.pattern->phase(30 * DEGREE).h / DEGREE, 20.0, 1e-9);
  // The phase must pass monotonically from 5 to 185, never leaving that range on the way.
  for (double theta = 10.0; theta <= 20.0; theta += 0.5) {
    const double phase = feed.pattern->phase(theta * DEGREE).e / DEGREE;
    EXPECT_GE(phase, 5.0 - 1e-9);
    EXPECT_LE(phase, 185.0 + 1e-9);
  }
  // A slope at the axis of -0.3 dB/deg (one-sided) would be 0.03 dB at 0.1 deg;
  // an even pattern is flat to second order there.
  EXPECT_LT(std::fabs(db(feed.pattern->power(0.1 * DEGREE).e)), 0.003);
  // The phase is likewise flat at the axis, as an even function of theta.
  EXPECT_LT(std::fabs(feed.pattern->phase(0.1 * DEGREE).e / DEGREE), 0.003);
  // Tables without the columns, and the analytic models, radiate in phase.
  EXPECT_FALSE(radiation::tableFeed({{0.0, 10.0}, {0.0, -3.0}, {0.0, -3.0}}, "t.csv").pattern->hasPhase());
}

}  // namespace
