// The program's COBYLA against NLopt's own (where NLopt is installed): the
// same points asked for, bit for bit, and the same optimiser outcome; and
// what the engine does on a stop and on an error of the caller.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "bowl.h"
#include "nlopt_reference.h"

namespace {

using lenstest::bowl;
using lenstest::Bowl;
using lenstest::inProcess;

// Figures with several free parameters and constraints that bend, for a
// longer search: Rosenbrock's valley in the unit box, cut by a disc and a
// line (x_i maps [0, 1] to [-1.5, 1.5]).
struct Case {
  const char* name;
  optimize::LocalProblem problem;
  std::size_t stopAfter;  // 0: no stop
};

void valley(std::span<const double> x, double& objective, std::span<double> constraints) {
  objective = 0.0;
  std::vector<double> y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) y[i] = 3.0 * x[i] - 1.5;
  for (std::size_t i = 0; i + 1 < y.size(); ++i) {
    objective += 100.0 * std::pow(y[i + 1] - y[i] * y[i], 2) + std::pow(1.0 - y[i], 2);
  }
  double radius = 0.0, sum = 0.0;
  for (const double v : y) {
    radius += v * v;
    sum += v;
  }
  if (!constraints.empty()) constraints[0] = radius - 1.5;
  if (constraints.size() > 1) constraints[1] = sum - 0.8;
}

const Case CASES[] = {
    {"one parameter", {0, {0.9}, 0.25}, 0},
    {"two, unconstrained", {0, {0.2, 0.7}, 0.125}, 0},
    {"two, one constraint", {1, {0.5, 0.5}, 0.1}, 0},
    {"four, two constraints", {2, {0.3, 0.6, 0.4, 0.55}, 0.05}, 0},
    {"a start on the bound", {1, {0.0, 1.0, 0.5}, 0.2}, 0},
    {"stopped after 17 points", {2, {0.3, 0.6, 0.4, 0.55}, 0.05}, 17},
};

// Every point an engine asks for, in order.
std::vector<std::vector<double>> pointsAsked(const optimize::LocalSearch& engine, const Case& c) {
  std::vector<std::vector<double>> points;
  engine(c.problem, [&](std::span<const double> x, double& objective, std::span<double> constraints) {
    if (c.stopAfter != 0 && points.size() == c.stopAfter) return false;
    points.emplace_back(x.begin(), x.end());
    valley(x, objective, constraints);
    return true;
  });
  return points;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(Cobyla, AsksForTheSamePointsAsNlopt) {
#if !LENS_HAVE_NLOPT_REFERENCE
  GTEST_SKIP() << "NLopt is not installed";
#endif
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    const auto ours = pointsAsked(cobyla::search, c);
    const auto theirs = pointsAsked(lenstest::nloptSearch, c);
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_GT(ours.size(), c.stopAfter == 0 ? 10u : c.stopAfter - 1);
    for (std::size_t i = 0; i < ours.size(); ++i) ASSERT_TRUE(sameBits(ours[i], theirs[i])) << "point " << i;
  }
}

TEST(Cobyla, TheOptimiserEndsWhereItDidWithNlopt) {
#if !LENS_HAVE_NLOPT_REFERENCE
  GTEST_SKIP() << "NLopt is not installed";
#endif
  auto cut = bowl();
  cut.constraints = {{1, true, 3.0, "s<=3"}, {1, false, -50.0, "s>=-50"}};
  auto low = bowl();
  low.goal = {0, false};  // into the region without a lens
  for (const auto& problem : {bowl(), cut, low}) {
    auto withNlopt = inProcess(2);
    withNlopt.localSearch = lenstest::nloptSearch;
    const auto ours = optimize::solve(problem, Bowl{}, inProcess(2));
    const auto theirs = optimize::solve(problem, Bowl{}, withNlopt);
    EXPECT_TRUE(sameBits(ours.values, theirs.values));
    ASSERT_EQ(ours.goal.has_value(), theirs.goal.has_value());
    if (ours.goal) {
      EXPECT_EQ(std::memcmp(&*ours.goal, &*theirs.goal, sizeof(double)), 0);
    }
    EXPECT_EQ(ours.evaluations, theirs.evaluations);
    EXPECT_EQ(ours.active, theirs.active);
  }
}

TEST(Cobyla, AStopAsksForNoFurtherPoint) {
  const Case& c = CASES[5];
  EXPECT_EQ(pointsAsked(cobyla::search, c).size(), c.stopAfter);
}

// An error of the caller ends the search and reaches the optimiser, which
// names it as the run's.
TEST(Cobyla, AnErrorOfTheCallerComesThrough) {
  std::size_t asked = 0;
  const auto failing = [&](std::span<const double>, double&, std::span<double>) -> bool {
    if (++asked == 3) throw std::runtime_error("no figures here");
    return true;
  };
  EXPECT_THROW(cobyla::search({0, {0.5, 0.5}, 0.1}, failing), std::runtime_error);
  EXPECT_EQ(asked, 3u);
  EXPECT_THROW(cobyla::search({0, {0.5, 1.5}, 0.1}, failing), std::invalid_argument);
}

}  // namespace
