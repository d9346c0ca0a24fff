// The feed's illumination figures of the radiation budget against closed forms
// and integrals written here: the share of the feed's power the lens catches
// at several subtended angles, the taper loss of an inner-face design, and the
// directivity of the aperture (pi d / lambda)^2 less its taper.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "lens/lens_synthesis.h"
#include "radiation/analysis.h"

namespace {

constexpr double PI = std::numbers::pi;
constexpr double DEGREE = PI / 180.0;

double dB(double ratio) { return 10.0 * std::log10(ratio); }

// A flat feed-side face at D = R / tan(edge) sees its rim at `edge` degrees.
lens::LensRequest flatInnerSeenAt(double edgeDegrees, double radius = 10.0) {
  lens::LensRequest request;
  request.side = lens::Side::Inner;
  request.surface = lens::Surface::Flat;
  request.epsilon = 2.56;
  request.radius = radius;
  request.edgeDistance = radius / std::tan(edgeDegrees * DEGREE);
  request.edgeThickness = 1.0;
  return request;
}

radiation::AnalysisRequest requestFor(std::vector<radiation::Feed> feeds) {
  radiation::AnalysisRequest request;
  request.feeds = std::move(feeds);
  request.wantField = false;
  return request;
}

// The share of the power of cos^n(theta/2), |level| dB down at half the
// beamwidth, inside thetaEdge: Simpson's rule over the pattern itself.
double shareBySimpson(double beamwidth, double level, double thetaEdge) {
  const double n = beamwidth > 0.0 ? std::log(std::pow(10.0, -std::fabs(level) / 10.0)) /
                                         std::log(std::cos(beamwidth * DEGREE / 4.0))
                                   : 0.0;
  const auto integral = [n](double upper) {
    const int steps = 20000;
    const double h = upper / steps;
    double sum = 0.0;
    for (int k = 0; k <= steps; ++k) {
      const double theta = k * h;
      const double f = std::pow(std::cos(theta / 2.0), n) * std::sin(theta);
      sum += (k == 0 || k == steps ? 1.0 : (k % 2 ? 4.0 : 2.0)) * f;
    }
    return sum * h / 3.0;
  };
  return integral(thetaEdge) / integral(PI);
}

// An isotropic feed lends the lens the cap of the sphere, (1 - cos theta_e) / 2;
// a shaped one the integral of its pattern over the cap.
TEST(Illumination, SpilloverIsTheShareOfTheFeedPatternOnTheLens) {
  const std::pair<double, double> feeds[] = {{0, 0}, {30, -10}, {60, -10}, {90, -10}, {120, -3}, {60, -20}};
  for (double edgeDegrees : {20.0, 30.0, 45.0, 60.0}) {
    SCOPED_TRACE(edgeDegrees);
    std::vector<radiation::Feed> models;
    for (const auto& [beamwidth, level] : feeds) models.push_back(radiation::cosHalfFeed(beamwidth, level));
    const auto analysis = radiation::analyse(flatInnerSeenAt(edgeDegrees), requestFor(models));
    ASSERT_TRUE(analysis.ok()) << analysis.failure;
    EXPECT_NEAR(analysis.edgeAngleDeg, edgeDegrees, 1e-9);
    const double thetaEdge = edgeDegrees * DEGREE;
    EXPECT_NEAR(analysis.feeds[0].budgetDb.spillover, dB((1.0 - std::cos(thetaEdge)) / 2.0), 1e-9);
    for (std::size_t i = 0; i < models.size(); ++i) {
      const auto& [beamwidth, level] = feeds[i];
      EXPECT_NEAR(analysis.feeds[i].budgetDb.spillover, dB(shareBySimpson(beamwidth, level, thetaEdge)), 1e-4)
          << beamwidth << " deg, " << level << " dB";
    }
  }
}

// Flat inner face, 2.56, R = D = 10, T = 1: the taper losses of 30, 60 and 90
// degree feeds at -10 dB, integrated independently over the aperture radius of
// a fine design's table, are -6.33, -1.47 and -0.31 dB. The illumination's
// efficiency adds the spillover.
TEST(Illumination, TaperLossOfAnInnerFaceDesign) {
  const std::pair<double, double> cases[] = {{30, -6.33}, {60, -1.47}, {90, -0.31}};
  for (const auto& [beamwidth, loss] : cases) {
    const auto analysis =
        radiation::analyse(flatInnerSeenAt(45.0), requestFor({radiation::cosHalfFeed(beamwidth, -10)}));
    ASSERT_TRUE(analysis.ok()) << analysis.failure;
    const radiation::FeedAnalysis& feed = analysis.feeds[0];
    EXPECT_NEAR(feed.illuminationTaperDb, loss, 0.02) << beamwidth;
    EXPECT_DOUBLE_EQ(feed.illuminationEfficiencyDb, feed.illuminationTaperDb + feed.budgetDb.spillover);
    EXPECT_FALSE(feed.directivityDbi.has_value());
    EXPECT_FALSE(feed.gainDbi.has_value());
  }
}

// D = 10 log10((pi d / lambda)^2) + taper, d the diameter of the radiation-side
// rim (twice the rim sample's aperture radius), lambda = c / f.
TEST(Illumination, DirectivityOfTheApertureLessItsTaper) {
  const lens::LensRequest lens = flatInnerSeenAt(30.0, 12.0);
  const double rimRadius = lens::synthesizeToRim(lens, 11).samples.back().r2;
  for (double frequencyGHz : {10.0, 30.0, 100.0}) {
    auto request = requestFor({radiation::cosHalfFeed(60, -10)});
    request.frequencyGHz = frequencyGHz;
    request.metresPerUnit = 1e-3;
    const auto analysis = radiation::analyse(lens, request);
    ASSERT_TRUE(analysis.ok()) << analysis.failure;
    EXPECT_NEAR(analysis.diameter, 2.0 * rimRadius, 1e-9 * rimRadius);
    const double lambda = 299792458.0 / (frequencyGHz * 1e9), d = 2.0 * rimRadius * 1e-3;
    const radiation::FeedAnalysis& feed = analysis.feeds[0];
    ASSERT_TRUE(feed.directivityDbi.has_value());
    EXPECT_NEAR(*feed.directivityDbi, dB(std::pow(PI * d / lambda, 2)) + feed.budgetDb.taper, 1e-9) << frequencyGHz;
  }
}

}  // namespace
