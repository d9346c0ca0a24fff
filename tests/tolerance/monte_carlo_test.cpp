// The Monte Carlo library: its random numbers, the distributions read from
// their texts, the statistics, and the yield of trials against closed forms
// derived here (a figure quadratic in a drawn parameter).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tolerance/draws.h"
#include "tolerance/monte_carlo.h"
#include "tolerance/statistics.h"

namespace {

using tolerance::Distribution;
using tolerance::Shape;

double normalCdf(double z) { return 0.5 * std::erfc(-z / std::numbers::sqrt2); }

TEST(Draws, UniformsStayInsideTheOpenIntervalAndDependOnEveryCounter) {
  const double u = tolerance::uniformAt(7, 3, 2, 1);
  EXPECT_EQ(u, tolerance::uniformAt(7, 3, 2, 1));
  for (const double other : {tolerance::uniformAt(8, 3, 2, 1), tolerance::uniformAt(7, 4, 2, 1),
                             tolerance::uniformAt(7, 3, 3, 1), tolerance::uniformAt(7, 3, 2, 0)}) {
    EXPECT_NE(u, other);
  }
  for (std::uint64_t trial = 0; trial < 10000; ++trial) {
    const double v = tolerance::uniformAt(0, trial, 0, 0);
    ASSERT_GT(v, 0.0);
    ASSERT_LT(v, 1.0);
  }
}

// The sample moments of many draws against the distribution's own: the mean
// within 4 standard errors, the variance within 4 of its standard errors
// (sqrt((m4 - sigma^4) / N), m4 = 3 sigma^4 for a normal, 9/5 sigma^4 for a uniform).
TEST(Draws, DistributionsHaveTheirMeansAndVariances) {
  struct Case {
    Distribution distribution;
    double mean, variance, fourthMoment;
  };
  const double width = 0.5 - -0.5;
  const Case cases[] = {
      {{sweep::Parameter::Eps, Shape::Normal, 2.56, 0.02}, 2.56, 0.0004, 3 * 0.0004 * 0.0004},
      {{sweep::Parameter::EdgeThickness, Shape::Uniform, -0.5, 0.5}, 0.0, width * width / 12,
       std::pow(width, 4) / 80},
  };
  const std::size_t n = 40000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mean);
    double sum = 0.0, squares = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
      const double v = tolerance::drawValue(c.distribution, 11, t, 0);
      if (c.distribution.shape == Shape::Uniform) {
        ASSERT_GE(v, c.distribution.first);
        ASSERT_LE(v, c.distribution.second);
      }
      sum += v;
      squares += (v - c.mean) * (v - c.mean);
    }
    const double count = static_cast<double>(n);
    EXPECT_NEAR(sum / count, c.mean, 4.0 * std::sqrt(c.variance / count));
    EXPECT_NEAR(squares / count, c.variance, 4.0 * std::sqrt((c.fourthMoment - c.variance * c.variance) / count));
  }
}

TEST(Draws, AParametersValuesDoNotDependOnTheOthersGiven) {
  tolerance::Study one, two;
  one.seed = two.seed = 5;
  const Distribution eps{sweep::Parameter::Eps, Shape::Normal, 2.5, 0.1};
  one.distributions = {eps};
  two.distributions = {{sweep::Parameter::EdgeThickness, Shape::Uniform, 1, 2}, eps};
  std::vector<double> a(1), b(2);
  for (std::size_t trial = 0; trial < 20; ++trial) {
    tolerance::drawTrial(one, trial, a);
    tolerance::drawTrial(two, trial, b);
    EXPECT_EQ(a[0], b[1]) << trial;
  }
}

TEST(Draws, DistributionTexts) {
  struct Case {
    Shape shape;
    std::string text;
    bool read;
    std::string error;  // a part of it
  };
  const Case cases[] = {
      {Shape::Normal, "eps=2.56,0.02", true, ""},
      {Shape::Normal, "eps=2.56,0", true, ""},
      {Shape::Uniform, "edge-thickness=0.5,1.5", true, ""},
      {Shape::Uniform, "center-thickness=2,2", true, ""},
      {Shape::Normal, "eps=2.56,-0.02", false, "a standard deviation of 0 or more"},
      {Shape::Uniform, "edge-thickness=1.5,0.5", false, "LOW at most HIGH"},
      {Shape::Normal, "focus=1,2", false, "a parameter name"},
      {Shape::Normal, "eps=2.56", false, "NAME=MEAN,SD"},
      {Shape::Uniform, "eps", false, "NAME=LOW,HIGH"},
      {Shape::Normal, "eps=x,1", false, "two numbers MEAN,SD"},
      {Shape::Normal, "eps=0.5,0.1", false, "a mean of eps that is a dielectric constant above 1"},
      {Shape::Uniform, "edge-thickness=-1,1", false, "ends of edge-thickness that are a number of 0 or more"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto d = tolerance::readDistribution(c.shape, c.text, error);
    EXPECT_EQ(d.has_value(), c.read) << c.text;
    if (!c.read) {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
  }
}

TEST(Statistics, MomentsAndPercentilesOfSmallSamples) {
  // Sample standard deviation of 2,4,4,4,5,5,7,9: mean 5, squares 32, divisor 7.
  const auto s = tolerance::statisticsOf({9, 2, 4, NAN, 4, 4, 5, 5, 7});
  EXPECT_EQ(s.count, 8u);
  EXPECT_DOUBLE_EQ(s.mean, 5.0);
  EXPECT_DOUBLE_EQ(s.standardDeviation, std::sqrt(32.0 / 7.0));
  // Ranks p/100 * 7: 0.35 -> 2 + 0.35*2; 3.5 -> between 4 and 5; 6.65 -> 7 + 0.65*2.
  EXPECT_DOUBLE_EQ(s.p5, 2.7);
  EXPECT_DOUBLE_EQ(s.p50, 4.5);
  EXPECT_DOUBLE_EQ(s.p95, 8.3);
  const auto one = tolerance::statisticsOf({3});
  EXPECT_EQ(one.standardDeviation, 0.0);
  EXPECT_EQ(one.p5, 3.0);
  EXPECT_EQ(one.p95, 3.0);
  const auto none = tolerance::statisticsOf({NAN});
  EXPECT_EQ(none.count, 0u);
  EXPECT_TRUE(std::isnan(none.mean));
  const tolerance::Yield y{30, 120};
  EXPECT_DOUBLE_EQ(y.share(), 0.25);
  EXPECT_DOUBLE_EQ(y.standardError(), std::sqrt(0.25 * 0.75 / 120));
}

// A figure with a closed form in the drawn value: gain = G0 - k (x - x0)^2.
class QuadraticGain : public sweep::Evaluator {
 public:
  static constexpr double G0 = 20.0, K = 3.0, X0 = 2.5;
  std::vector<sweep::Row> evaluate(std::span<const double> values) const override {
    return {sweep::Row{"ok", {G0 - K * (values[0] - X0) * (values[0] - X0)}}};
  }
};

struct Trials {
  tolerance::Study study;
  sweep::TableLayout layout{{"trial", "eps"}, false, {{"gain", "dbi"}}};
  tolerance::TrialResults results;
  std::string csv;

  Trials(tolerance::Study s, unsigned jobs) : study(std::move(s)), results(study, layout, 0, true, true) {
    sweep::RunControl control;
    control.jobs = jobs;
    tolerance::runTrials(study, QuadraticGain(), control, results, [&] { csv += results.takeCsv(); });
    csv += results.takeCsv();
  }
};

// gain >= X holds where |x - x0| <= a, a = sqrt((G0 - X) / k): the yield is
// the distribution's probability of that interval; the mean gain is
// G0 - k (var + (mean - x0)^2). Both within 3 of their standard errors.
TEST(Yield, AgreesWithTheClosedFormOfAQuadraticFigure) {
  struct Case {
    Distribution distribution;
    double bound;
  };
  const Case cases[] = {
      {{sweep::Parameter::Eps, Shape::Normal, 2.5, 0.2}, 19.9},   // centred on the optimum
      {{sweep::Parameter::Eps, Shape::Normal, 2.6, 0.3}, 19.8},   // beside it
      {{sweep::Parameter::Eps, Shape::Uniform, 2.2, 3.0}, 19.85},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound);
    tolerance::Study study;
    study.distributions = {c.distribution};
    study.trials = 4000;
    study.seed = 42;
    study.requirements = {{0, false, c.bound, "gain>=X"}};
    const Trials run(study, 2);
    const double a = std::sqrt((QuadraticGain::G0 - c.bound) / QuadraticGain::K);
    const double low = QuadraticGain::X0 - a, high = QuadraticGain::X0 + a;
    const Distribution& d = c.distribution;
    double expected = 0.0, mean = 0.0, variance = 0.0;
    if (d.shape == Shape::Normal) {
      expected = normalCdf((high - d.first) / d.second) - normalCdf((low - d.first) / d.second);
      mean = d.first;
      variance = d.second * d.second;
    } else {
      expected = (std::min(high, d.second) - std::max(low, d.first)) / (d.second - d.first);
      mean = d.centre();
      variance = (d.second - d.first) * (d.second - d.first) / 12.0;
    }
    const tolerance::Yield y = run.results.yields().at(0);
    EXPECT_EQ(y.trials, 4000u);
    const double n = static_cast<double>(y.trials);
    EXPECT_NEAR(y.share(), expected, 3.0 * std::sqrt(expected * (1.0 - expected) / n));
    const auto gain = run.results.statistics(0, 0);
    const double expectedMean =
        QuadraticGain::G0 - QuadraticGain::K * (variance + (mean - QuadraticGain::X0) * (mean - QuadraticGain::X0));
    EXPECT_NEAR(gain.mean, expectedMean, 3.0 * gain.standardDeviation / std::sqrt(n));
  }
}

TEST(Yield, AllRequirementsTogetherIsTheShareMeetingEvery) {
  tolerance::Study study;
  study.distributions = {{sweep::Parameter::Eps, Shape::Uniform, 2.0, 3.0}};
  study.trials = 500;
  // gain >= 19.25 is |x - 2.5| <= 0.5: every trial; gain <= 19.97 is |x - 2.5| >= 0.1.
  study.requirements = {{0, false, 19.25, "gain>=19.25"}, {0, true, 19.97, "gain<=19.97"}};
  const Trials run(study, 1);
  const auto yields = run.results.yields();
  ASSERT_EQ(yields.size(), 3u);
  EXPECT_EQ(yields[0].passed, 500u);
  EXPECT_EQ(yields[2].passed, yields[1].passed);
  EXPECT_NEAR(yields[1].share(), 0.8, 3.0 * std::sqrt(0.8 * 0.2 / 500));
}

TEST(Trials, TheSameRowsOnAnyNumberOfThreads) {
  tolerance::Study study;
  study.distributions = {{sweep::Parameter::Eps, Shape::Normal, 2.5, 0.2}};
  study.trials = 3000;
  study.seed = 9;
  const Trials one(study, 1), two(study, 2), four(study, 4);
  EXPECT_EQ(std::count(one.csv.begin(), one.csv.end(), '\n'), 3001);
  EXPECT_EQ(one.csv, two.csv);
  EXPECT_EQ(one.csv, four.csv);
}

// 10 log10 exp(-phi^2), phi = 2 pi (n - 1) rms / wavelength: a phase of one
// radian costs 10 log10(e) dB, and the loss goes with the square of the rms.
TEST(SurfaceError, RuzesLoss) {
  const double oneRadianRms = 10.0 / (2.0 * std::numbers::pi * 0.5);  // n = 1.5, wavelength 10
  EXPECT_NEAR(tolerance::ruzeLossDb(oneRadianRms, 1.5, 10.0), -10.0 * std::log10(std::numbers::e), 1e-12);
  EXPECT_NEAR(tolerance::ruzeLossDb(oneRadianRms / 2.0, 1.5, 10.0), -2.5 * std::log10(std::numbers::e), 1e-12);
  EXPECT_EQ(tolerance::ruzeLossDb(0.0, 1.6, 10.0), 0.0);
}

}  // namespace
