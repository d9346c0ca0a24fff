// The far field of a lens analysis: the pattern's peak agrees with the
// directivity of the ray-tube budget, and the polarisation of the faces shows
// in the cuts only where the permittivity is high.
#include "radiation/design_patterns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

namespace {

lens::LensRequest flatInner(double epsilon, double radius, double edgeDistance) {
  lens::LensRequest request;
  request.epsilon = epsilon;
  request.radius = radius;
  request.edgeDistance = edgeDistance;
  request.edgeThickness = 1.0;
  return request;
}

radiation::AnalysisRequest at30GHzInCm(const std::string& feed) {
  radiation::AnalysisRequest request;
  request.feeds.push_back(radiation::analyticFeed(std::get<radiation::FeedText>(radiation::readFeedText(feed))));
  request.frequencyGHz = 30.0;
  request.metresPerUnit = 0.01;
  return request;
}

TEST(DesignPatterns, PolarisationOfTheFacesShowsOnlyForHighPermittivity) {
  struct Case {
    const char* name;
    lens::LensRequest lens;
    bool cutsDiffer;
  };
  const Case cases[] = {{"eps 1.2, 3.5 deg half-angle", flatInner(1.2, 2, 32), false},
                        {"silicon, 45 deg half-angle", flatInner(11.7, 10, 10), true}};
  for (const Case& c : cases) {
    const auto request = at30GHzInCm("cosq:60,-10");
    const auto patterns = radiation::designPatterns(c.lens, request, 0.05);
    ASSERT_EQ(patterns.feeds.size(), 1u) << c.name;
    EXPECT_TRUE(patterns.converged) << c.name;
    const auto& figures = patterns.feeds[0].figures;
    ASSERT_TRUE(figures.hpbwEDeg && figures.hpbwHDeg && figures.crossPeakDb) << c.name;
    // The directivity of the pattern's peak is the budget's, found another way.
    const auto analysis = radiation::analyse(c.lens, request);
    EXPECT_NEAR(figures.directivityDbi, *analysis.feeds[0].directivityDbi, 0.01) << c.name;
    const double widthRatio = *figures.hpbwHDeg / *figures.hpbwEDeg;
    if (c.cutsDiffer) {
      EXPECT_GT(std::fabs(widthRatio - 1.0), 0.01) << c.name;
      EXPECT_GT(*figures.crossPeakDb, -40.0) << c.name;
    } else {
      EXPECT_LT(std::fabs(widthRatio - 1.0), 1e-3) << c.name;
      EXPECT_LT(*figures.crossPeakDb, -60.0) << c.name;
    }
  }
}

}  // namespace
