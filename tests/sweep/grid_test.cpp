// The grid of a sweep: the --vary texts read or refused, the limits, the order
// of the points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sweep/grid.h"

namespace {

using sweep::Parameter;

// Each case gives a --vary text, the parameter it names and the values expected. A range
// START:STOP:COUNT gives COUNT evenly spaced values including both ends, so "eps=2:3:3" gives 2,
// 2.5, 3. A list keeps its written order: 10,20,15 is not sorted. A single number is a list of
// one.
TEST(Grid, ReadsRangesAndLists) {
  struct Case {
    std::string text;
    Parameter parameter;
    std::vector<double> values;
  };
  const Case cases[] = {
      {"eps=2:3:3", Parameter::Eps, {2.0, 2.5, 3.0}},
      {"radius=0.1:0.3:3", Parameter::Radius, {0.1, 0.2, 0.3}},
      {"edge-distance=10,20,15", Parameter::EdgeDistance, {10.0, 20.0, 15.0}},
      {"center=-5", Parameter::Center, {-5.0}},
      {"feed-level=-20:-10:2", Parameter::FeedLevel, {-20.0, -10.0}},
      {"frequency=1e1:3e1:3", Parameter::Frequency, {10.0, 20.0, 30.0}},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto axis = sweep::readAxis(c.text, error);
    ASSERT_TRUE(axis) << c.text << ": " << error;
    EXPECT_EQ(axis->parameter, c.parameter) << c.text;
    ASSERT_EQ(axis->values.size(), c.values.size()) << c.text;
    // Inner values of a range come from floating-point arithmetic, so they are compared within
    // 1e-15 and not exactly; 0.2 in the radius range need not be the written 0.2 to the last bit.
    for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_NEAR(axis->values[i], c.values[i], 1e-15) << c.text;
    // Both ends of a range exactly as written.
    if (c.text.find(':') != std::string::npos) {
      EXPECT_EQ(axis->values.front(), c.values.front()) << c.text;
      EXPECT_EQ(axis->values.back(), c.values.back()) << c.text;
    }
  }
}

// Only a fragment of each message is checked, so a message may be reworded around it. START must
// be strictly below STOP, so 2:2 is refused like 3:2. COUNT must be a whole number from 2 up to
// 10000000. Each parameter also has its own range: eps above 1, radius above 0, beamwidth below
// 360.
TEST(Grid, RefusesWhatCannotBeAGrid) {
  struct Case {
    std::string text, expected;  // a piece of the message
  };
  const Case cases[] = {
      {"thickness=1:2:3", "a parameter name"},
      {"eps", "NAME=START:STOP:COUNT"},
      {"eps=3:2:5", "START is below its STOP"},
      {"eps=2:2:5", "START is below its STOP"},
      {"eps=2:3:1", "COUNT from 2"},
      {"eps=2:3:0", "COUNT from 2"},
      {"eps=2:3:2.5", "whole COUNT"},
      {"eps=2:3", "START:STOP:COUNT"},
      {"eps=", "list of numbers"},
      {"eps=2,,3", "list of numbers"},
      {"eps=2,x", "list of numbers"},
      {"eps=0.5,2", "dielectric constant above 1"},
      {"radius=-1:2:3", "above 0"},
      {"feed-beamwidth=10:400:3", "below 360"},
      {"eps=2:3:20000000", "COUNT from 2 to 10000000"},
  };
  for (const auto& c : cases) {
    std::string error;
    // A refused text gives an empty result and leaves the reason in error.
    EXPECT_FALSE(sweep::readAxis(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << ": " << error;
  }
}

// checkAxes returns nothing when the axes are accepted and a message when they are refused. Here
// an empty list and four different axes of two values each, only 16 points, are both refused, as
// is eps given twice.
TEST(Grid, LimitsTheParametersAndThePoints) {
  // Builds an axis holding count copies of 2.0; only the parameter and the number of values matter
  // to checkAxes.
  const auto axis = [](Parameter p, std::size_t count) { return sweep::Axis{p, std::vector<double>(count, 2.0)}; };
  EXPECT_FALSE(sweep::checkAxes({axis(Parameter::Eps, 3)}, 3));
  EXPECT_TRUE(sweep::checkAxes({}, 3));
  EXPECT_TRUE(sweep::checkAxes({axis(Parameter::Eps, 2), axis(Parameter::Radius, 2), axis(Parameter::Center, 2),
                                axis(Parameter::EdgeDistance, 2)},
                               3));
  EXPECT_TRUE(sweep::checkAxes({axis(Parameter::Eps, 2), axis(Parameter::Eps, 2)}, 3));
  // 10000 × 1000 is exactly 10000000 points and is accepted, so the limit includes its end.
  EXPECT_FALSE(sweep::checkAxes({axis(Parameter::Eps, 10000), axis(Parameter::Radius, 1000)}, 3));
  // 4000 × 2501 is 10004000 points, just past the limit, and the message names it.
  const auto tooMany = sweep::checkAxes({axis(Parameter::Eps, 4000), axis(Parameter::Radius, 2501)}, 3);
  ASSERT_TRUE(tooMany);
  EXPECT_NE(tooMany->find("at most 10000000 points"), std::string::npos);
  // 3000³ is 2.7e10 points, far past the limit.
  EXPECT_TRUE(sweep::checkAxes({axis(Parameter::Eps, 3000), axis(Parameter::Radius, 3000),
                                axis(Parameter::Center, 3000)},
                               3));
}

// The first axis changes at every index. Index i gives eps i % 2, radius (i / 2) % 3 and center i
// / 6. Index 7, for example, gives eps 3, radius 10, center 1, which the loops below visit in that
// order.
TEST(Grid, FirstParameterVariesFastest) {
  const sweep::Grid grid({{Parameter::Eps, {2, 3}}, {Parameter::Radius, {10, 20, 30}}, {Parameter::Center, {-1, 1}}});
  // The size is the product of the axis lengths: 2 × 3 × 2.
  ASSERT_EQ(grid.size(), 12u);
  std::size_t index = 0;
  for (double center : {-1.0, 1.0}) {
    for (double radius : {10.0, 20.0, 30.0}) {
      for (double eps : {2.0, 3.0}) {
        std::vector<double> values(3);
        // valuesAt writes one value per axis into a vector the caller has already sized.
        grid.valuesAt(index++, values);
        EXPECT_EQ(values, (std::vector<double>{eps, radius, center}));
      }
    }
  }
}

}  // namespace
