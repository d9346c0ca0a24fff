// The parameters that place the feeds: every feed's offset gets the value in
// that part, the other parts kept, and the options as given follow.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "radiation/feed.h"
#include "sweep/parameters.h"

namespace {

using sweep::Parameter;

// Two feeds of one model at the given offsets, and the --feed-offset option as given with both
// offsets as text, so a test can check that apply rewrites both the feeds and the option.
sweep::DesignCase twoFeedsAt(std::array<double, 3> first, std::array<double, 3> second) {
  sweep::DesignCase design;
  for (const auto& offset : {first, second}) {
    radiation::Feed feed = radiation::analyticFeed({"cosq", 60.0, -10.0, ""});
    feed.offset = offset;
    design.analysis.feeds.push_back(feed);
  }
  design.given.options.push_back({"--feed-offset", {"1,2,3", "-1,2,3"}, true, false});
  return design;
}

// Each case sets one part of every offset. For example, feed-dy = -4 turns (1,2,3) and (-1,2,3)
// into (1,-4,3) and (-1,-4,3), and the option text changes the same way.
TEST(FeedPlacementParameters, SetOnePartOfEveryFeedsOffset) {
  struct Case {
    std::string name;
    double value;
    std::array<double, 3> first, second;
    std::vector<std::string> given;
  };
  const Case cases[] = {
      {"feed-dx", 0.5, {0.5, 2, 3}, {0.5, 2, 3}, {"0.5,2,3", "0.5,2,3"}},
      {"feed-dy", -4, {1, -4, 3}, {-1, -4, 3}, {"1,-4,3", "-1,-4,3"}},
      {"feed-dz", 0, {1, 2, 0}, {-1, 2, 0}, {"1,2,0", "-1,2,0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parameter = sweep::parameterNamed(c.name);
    ASSERT_TRUE(parameter.has_value());
    EXPECT_TRUE(sweep::placesFeeds(*parameter));
    // "feed-dx" with unit mm gives "feed" + "_" + "dx" + "_mm", that is feed_dx_mm.
    EXPECT_EQ(sweep::columnName(*parameter, "mm"), c.name.substr(0, 4) + "_" + c.name.substr(5) + "_mm");
    auto design = twoFeedsAt({1, 2, 3}, {-1, 2, 3});
    sweep::apply(*parameter, c.value, design);
    EXPECT_EQ(design.analysis.feeds[0].offset, c.first);
    EXPECT_EQ(design.analysis.feeds[1].offset, c.second);
    EXPECT_EQ(*design.given.valuesOf("--feed-offset"), c.given);
    EXPECT_EQ(design.analysis.feeds[0].beamwidthDeg, 60.0);  // the model is kept
  }
}

TEST(FeedPlacementParameters, OthersPlaceNoFeed) {
  for (const auto parameter : {Parameter::Eps, Parameter::FeedBeamwidth, Parameter::FeedLevel, Parameter::Frequency}) {
    EXPECT_FALSE(sweep::placesFeeds(parameter));
  }
  // The list of names shows the three placement parameters together, in this order.
  EXPECT_NE(sweep::parameterNames().find("feed-dx, feed-dy, feed-dz"), std::string::npos);
}

}  // namespace
