// The optimiser on figures whose optimum is known in closed form: a smooth
// bowl, the same bowl cut by a constraint, a region where no lens exists, a
// constraint nobody can meet, and the same answer on any number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "optimize/optimizer.h"

namespace {

using sweep::Parameter;

// Figures of a point (x, y): f = 10 - (x-3)^2 - 2 (y-1)^2 and s = x + y; no
// lens where x < 1.2.
class Bowl : public sweep::Evaluator {
 public:
  std::vector<sweep::Row> evaluate(std::span<const double> v) const override {
    if (v[0] < 1.2) return {{"no lens", {NAN, NAN}}};
    const double f = 10.0 - (v[0] - 3.0) * (v[0] - 3.0) - 2.0 * (v[1] - 1.0) * (v[1] - 1.0);
    return {{"ok", {f, v[0] + v[1]}}};
  }
};

optimize::Problem bowl() {
  optimize::Problem problem;
  problem.free = {{Parameter::EdgeDistance, 0.0, 5.0}, {Parameter::Radius, -2.0, 4.0}};
  problem.goal = {0, true};
  return problem;
}

TEST(Optimizer, FindsTheTopOfTheBowl) {
  const auto outcome = optimize::solve(bowl(), Bowl{}, {});
  ASSERT_TRUE(outcome.feasible);
  EXPECT_NEAR(outcome.values[0], 3.0, 1e-4);
  EXPECT_NEAR(outcome.values[1], 1.0, 1e-4);
  EXPECT_NEAR(*outcome.goal, 10.0, 1e-8);
  EXPECT_GT(outcome.evaluations, 200u);
}

TEST(Optimizer, StopsAtAnActiveConstraint) {
  // Largest f with x + y <= 3: the Lagrange point x = 3 - 2/3 ... solved:
  // grad f = lambda (1, 1): -2(x-3) = -4(y-1), x + y = 3 -> x = 7/3, y = 2/3.
  auto problem = bowl();
  problem.constraints = {{1, true, 3.0, "s<=3"}, {1, false, -50.0, "s>=-50"}};
  const auto outcome = optimize::solve(problem, Bowl{}, {});
  ASSERT_TRUE(outcome.feasible);
  EXPECT_NEAR(outcome.values[0], 7.0 / 3.0, 1e-4);
  EXPECT_NEAR(outcome.values[1], 2.0 / 3.0, 1e-4);
  EXPECT_NEAR(*outcome.goal, 10.0 - 4.0 / 9.0 - 2.0 / 9.0, 1e-7);
  EXPECT_EQ(outcome.active, (std::vector<bool>{true, false}));
}

TEST(Optimizer, ConstraintPushingIntoTheNoLensRegion) {
  // Smallest f over x in [0, 5] with y free: f falls away from (3, 1), but
  // x < 1.2 has no lens, so the answer lies on that edge or at x = 5.
  auto problem = bowl();
  problem.goal = {0, false};
  problem.free[1] = {Parameter::Radius, 0.5, 1.5};
  const auto outcome = optimize::solve(problem, Bowl{}, {});
  ASSERT_TRUE(outcome.feasible);
  // f(1.2, y) = 10 - 3.24 - ..., f(5, y) = 10 - 4 - ...: x = 5 is lower.
  EXPECT_NEAR(outcome.values[0], 5.0, 1e-6);
  EXPECT_NEAR(std::fabs(outcome.values[1] - 1.0), 0.5, 1e-6);
  EXPECT_NEAR(*outcome.goal, 10.0 - 4.0 - 0.5, 1e-8);
}

TEST(Optimizer, NamesTheConstraintNobodyMeets) {
  auto problem = bowl();
  problem.constraints = {{0, false, 5.0, "f>=5"}, {1, true, -20.0, "s<=-20"}};
  const auto outcome = optimize::solve(problem, Bowl{}, {});
  EXPECT_FALSE(outcome.feasible);
  EXPECT_TRUE(outcome.lensFound);
  ASSERT_TRUE(outcome.unmet);
  EXPECT_EQ(*outcome.unmet, 1u);
}

TEST(Optimizer, SameAnswerOnAnyNumberOfThreads) {
  auto problem = bowl();
  problem.constraints = {{1, true, 3.0, "s<=3"}};
  optimize::Settings one, two;
  two.jobs = 2;
  const auto a = optimize::solve(problem, Bowl{}, one);
  const auto b = optimize::solve(problem, Bowl{}, two);
  EXPECT_EQ(a.values, b.values);
  EXPECT_EQ(a.evaluations, b.evaluations);
}

TEST(Problem, ReadsFreeParametersAndConstraints) {
  std::string error;
  const auto free = optimize::readFree("edge-distance=50:250", error);
  ASSERT_TRUE(free);
  EXPECT_EQ(free->parameter, Parameter::EdgeDistance);
  EXPECT_EQ(free->low, 50.0);
  EXPECT_EQ(free->high, 250.0);
  const auto constraint = optimize::readConstraint("center-thickness>=1e1", error);
  ASSERT_TRUE(constraint);
  EXPECT_EQ(constraint->figure, "center-thickness");
  EXPECT_FALSE(constraint->atMost);
  EXPECT_EQ(constraint->value, 10.0);

  struct Bad {
    bool free;
    std::string text, expected;
  };
  const Bad bad[] = {
      {true, "edge-distance=250:50", "LOW below HIGH"},
      {true, "edge-distance=50", "NAME=LOW:HIGH"},
      {true, "focus=1:2", "a parameter name"},
      {true, "eps=0.5:3", "dielectric constant above 1"},
      {false, "gain=3", "FIGURE<=VALUE"},
      {false, "<=3", "FIGURE<=VALUE"},
      {false, "gain<=lots", "FIGURE<=VALUE"},
      {false, "gain<3", "FIGURE<=VALUE"},
  };
  for (const auto& b : bad) {
    std::string message;
    const bool read = b.free ? optimize::readFree(b.text, message).has_value()
                             : optimize::readConstraint(b.text, message).has_value();
    EXPECT_FALSE(read) << b.text;
    EXPECT_NE(message.find(b.expected), std::string::npos) << b.text << ": " << message;
  }
}

}  // namespace
