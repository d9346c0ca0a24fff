/*
 * Checks the aperture budget against closed forms and independent integrals. Spillover from
 * lens::powerInside is held against the spherical cap and a Simpson sum, feedExponent against the
 * level it must give at half the beamwidth, and directivity against (πd/λ)².
 * lens::apertureBudget's taper loss, spillover, efficiency and directivity are checked for a
 * uniformly lit aperture and for a synthesised flat inner-face design, whose rows feed it feed
 * angles and aperture radii.
 */
#include "lens/aperture_budget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "lens/lens_synthesis.h"

namespace {

constexpr double PI = std::numbers::pi;

double dB(double ratio) { return 10.0 * std::log10(ratio); }

// The feed's power inside thetaEdge by Simpson's rule over the pattern itself.
double powerInsideBySimpson(double n, double thetaEdge) {
  // Composite Simpson over [0, upper] with 20000 intervals (an even count) and weights 1, 4, 2, …,
  // 4, 1; the integrand is the power pattern cos(θ/2)^n times sin θ, the solid-angle weight of a
  // ring, and dividing by the integral up to π gives the fraction of all the feed's power.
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

TEST(Spillover, IsotropicFeedKeepsTheCapOfTheSphere) {
  // With n = 0 the power is even over solid angle, so the cap inside θ holds (1 − cos θ)/2 of it:
  // at 90° that is one half, −3.01 dB.
  for (double degrees : {10.0, 45.0, 61.93 / 2.0, 90.0, 120.0, 170.0}) {
    const double thetaEdge = degrees * PI / 180.0;
    EXPECT_NEAR(dB(lens::powerInside(0.0, thetaEdge)), dB((1.0 - std::cos(thetaEdge)) / 2.0), 0.01)
        << degrees;
  }
}

TEST(Spillover, ShapedFeedMatchesTheIntegralOfItsPattern) {
  struct Case {
    double beamwidth, level, edgeDegrees;
  };
  const Case cases[] = {{30, -10, 45}, {60, -10, 45}, {90, -10, 30}, {120, -3, 60}, {60, -20, 20}};
  for (const Case& c : cases) {
    const double n = lens::feedExponent(c.beamwidth, c.level);
    const double thetaEdge = c.edgeDegrees * PI / 180.0;
    EXPECT_NEAR(dB(lens::powerInside(n, thetaEdge)), dB(powerInsideBySimpson(n, thetaEdge)), 0.01)
        << c.beamwidth << " deg, " << c.level << " dB";
  }
}

TEST(FeedExponent, LevelAtTheHalfBeamwidth) {
  // cos(θ/2)^n is set to the level at half the beamwidth: for 30° and −10 dB, n = ln 0.1 / ln cos
  // 7.5° ≈ 267.99; the level's sign is ignored and a zero beamwidth or level gives the isotropic
  // 0.
  EXPECT_NEAR(lens::feedExponent(30, -10), 267.99, 0.01);
  EXPECT_NEAR(lens::feedExponent(60, -10), 66.42, 0.01);
  EXPECT_EQ(lens::feedExponent(60, 10), lens::feedExponent(60, -10));
  EXPECT_EQ(lens::feedExponent(0, -10), 0.0);
  EXPECT_EQ(lens::feedExponent(60, 0), 0.0);
  // The pattern is |level| dB down at half the beamwidth.
  const double n = lens::feedExponent(50, -12);
  EXPECT_NEAR(dB(std::pow(std::cos(25.0 * PI / 180.0 / 2.0), n)), -12.0, 1e-9);
}

TEST(Directivity, UniformApertureGivesPiDOverLambdaSquared) {
  const double lambda = lens::wavelengthMetres(30.0);
  // Frequencies are in GHz: 30 GHz gives λ ≈ 9.99 mm.
  EXPECT_NEAR(lambda, 299792458.0 / 30e9, 1e-15);
  for (double d : {0.05, 0.1, 0.3}) {
    // The first argument is an efficiency in dB added to the uniform aperture's directivity; for d
    // = 0.1 m, πd/λ ≈ 31.4 and the directivity is about 29.95 dB.
    EXPECT_NEAR(lens::directivityDb(0.0, d, lambda), dB(std::pow(PI * d / lambda, 2)), 1e-9);
    EXPECT_NEAR(lens::directivityDb(-3.0, d, lambda), dB(std::pow(PI * d / lambda, 2)) - 3.0, 1e-9);
  }
}

// Rays of an isotropic feed mapped so that 1 - cos(theta) = c rho^2 carry the
// same power per unit area everywhere: no taper loss, no aperture taper.
TEST(TaperLoss, UniformApertureLosesNothing) {
  std::vector<double> theta, rho;
  const double edge = 50.0 * PI / 180.0, radius = 12.0;
  for (int i = 0; i <= 400; ++i) {
    const double r = radius * i / 400.0;
    rho.push_back(r);
    // θ follows 1 − cos θ = (1 − cos edge)(r/radius)², so sin θ dθ grows in step with r dr and the
    // rim sample lands on the 50° edge.
    theta.push_back(std::acos(1.0 - (1.0 - std::cos(edge)) * (r / radius) * (r / radius)));
  }
  lens::Budget budget;
  // The 1e-3 scales lengths to metres, as the diameter expected below shows; given a frequency, a
  // directivity is computed.
  ASSERT_EQ(lens::apertureBudget(theta, rho, {0.0, 0.0}, 1e-3, 30.0, budget), lens::BudgetProblem::None);
  EXPECT_NEAR(budget.taperLossDb, 0.0, 1e-3);
  EXPECT_NEAR(budget.apertureTaperDb, 0.0, 0.01);
  EXPECT_NEAR(budget.spilloverDb, dB((1.0 - std::cos(edge)) / 2.0), 1e-9);
  EXPECT_DOUBLE_EQ(budget.efficiencyDb, budget.taperLossDb + budget.spilloverDb);
  const double d = 2.0 * radius * 1e-3, lambda = lens::wavelengthMetres(30.0);
  EXPECT_NEAR(*budget.directivityDbi, budget.efficiencyDb + dB(std::pow(PI * d / lambda, 2)), 1e-9);
}

// Flat inner face, 2.56, R = D = 10, T = 1: the taper losses of 30, 60 and 90
// degree feeds at -10 dB integrated independently from a fine design's table
// over the aperture radius are -6.33, -1.47 and -0.31 dB.
TEST(TaperLoss, InnerFaceDesignIntegratesOverTheApertureRadius) {
  lens::LensRequest request;
  request.epsilon = 2.56;
  request.radius = 10;
  request.edgeDistance = 10;
  request.edgeThickness = 1;
  const auto design = lens::synthesize(request, 0.01, 1001);
  ASSERT_TRUE(design.complete());
  std::vector<double> theta, rho;
  for (const auto& s : design.samples) {
    theta.push_back(s.feedAngle);
    rho.push_back(s.r2);
  }
  const std::pair<double, double> feeds[] = {{30, -6.33}, {60, -1.47}, {90, -0.31}};
  for (const auto& [beamwidth, loss] : feeds) {
    lens::Budget budget;
    ASSERT_EQ(lens::apertureBudget(theta, rho, {beamwidth, -10}, std::nullopt, std::nullopt, budget),
              lens::BudgetProblem::None);
    EXPECT_NEAR(budget.taperLossDb, loss, 0.02) << beamwidth;
    EXPECT_FALSE(budget.directivityDbi.has_value());
    // R = D = 10 puts the rim at atan(10/10) = 45° from the feed.
    EXPECT_NEAR(budget.edgeAngle, PI / 4.0, 1e-12);
  }
}

TEST(ApertureBudget, RefusesWhatCannotBeAnalysed) {
  const std::vector<double> theta{0, 0.1, 0.2, 0.3, 0.4, 0.5};
  lens::Budget budget;
  // Four samples are too few; the six-sample inputs below pass that check and are refused for
  // later reasons.
  EXPECT_EQ(lens::apertureBudget(std::span(theta).first(4), std::vector<double>{0, 1, 2, 3}, {}, {}, {},
                                 budget),
            lens::BudgetProblem::TooFewSamples);
  EXPECT_EQ(lens::apertureBudget(theta, std::vector<double>{0, 1, 2, 2, 3, 4}, {}, {}, {}, budget),
            lens::BudgetProblem::RadiusNotRising);
  // Feed angles below the axis (sin(theta) < 0) give a negative density.
  const std::vector<double> below{0, -0.1, -0.2, -0.3, -0.4, -0.5};
  EXPECT_EQ(lens::apertureBudget(below, std::vector<double>{0, 1, 2, 3, 4, 5}, {}, {}, {}, budget),
            lens::BudgetProblem::DensityNotPositive);
}

}  // namespace
