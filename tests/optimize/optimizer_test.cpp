// The optimiser on figures whose optimum is known in closed form: a smooth
// bowl, the same bowl cut by a constraint, a region where no lens exists, a
// constraint nobody can meet, and the same answer on any number of threads;
// and the lines that carry a local search to the helper program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bowl.h"

namespace {

using lenstest::bowl;
using lenstest::Bowl;
using lenstest::inProcess;
using sweep::Parameter;

TEST(Optimizer, FindsTheTopOfTheBowl) {
  const auto outcome = optimize::solve(bowl(), Bowl{}, inProcess());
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
  const auto outcome = optimize::solve(problem, Bowl{}, inProcess());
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
  const auto outcome = optimize::solve(problem, Bowl{}, inProcess());
  ASSERT_TRUE(outcome.feasible);
  // f(1.2, y) = 10 - 3.24 - ..., f(5, y) = 10 - 4 - ...: x = 5 is lower.
  EXPECT_NEAR(outcome.values[0], 5.0, 1e-6);
  EXPECT_NEAR(std::fabs(outcome.values[1] - 1.0), 0.5, 1e-6);
  EXPECT_NEAR(*outcome.goal, 10.0 - 4.0 - 0.5, 1e-8);
}

TEST(Optimizer, NamesTheConstraintNobodyMeets) {
  auto problem = bowl();
  problem.constraints = {{0, false, 5.0, "f>=5"}, {1, true, -20.0, "s<=-20"}};
  const auto outcome = optimize::solve(problem, Bowl{}, inProcess());
  EXPECT_FALSE(outcome.feasible);
  EXPECT_TRUE(outcome.lensFound);
  ASSERT_TRUE(outcome.unmet);
  EXPECT_EQ(*outcome.unmet, 1u);
}

TEST(Optimizer, SameAnswerOnAnyNumberOfThreads) {
  auto problem = bowl();
  problem.constraints = {{1, true, 3.0, "s<=3"}};
  const optimize::Settings one = inProcess(), two = inProcess(2);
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

namespace {

// The lines to the helper carry each double bit for bit, in the form of
// printf's %a: checked against printf and strtod both ways.
TEST(LocalSearchLines, CarryEveryDoubleExactly) {
  const double values[] = {0.1, -0.0, 1.0 / 3.0, 4.9e-324, -2.2250738585072014e-308, 1.7976931348623157e308,
                           1e6, -INFINITY, INFINITY};
  for (const double v : values) {
    char printed[64];
    std::snprintf(printed, sizeof printed, "%a", v);
    double read = 0.0;
    ASSERT_TRUE(optimize::readNumbersLine(std::string("x ") + printed, "x", std::span(&read, 1))) << printed;
    EXPECT_EQ(std::memcmp(&read, &v, sizeof v), 0) << printed;
    const std::string line = optimize::numbersLine("x", std::span(&v, 1));
    const double back = std::strtod(line.c_str() + 2, nullptr);
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << line;
  }
  optimize::LocalProblem problem{2, {0.25, 1.0 / 3.0}, 0.125};
  optimize::LocalProblem read;
  ASSERT_TRUE(optimize::readProblemLine(optimize::problemLine(problem), read));
  EXPECT_EQ(read.constraints, 2u);
  EXPECT_EQ(read.start, problem.start);
  EXPECT_EQ(read.step, 0.125);
  double two[2];
  for (const char* bad : {"x 0x1p+0", "x 0x1p+0 0x1p+0 0x1p+0", "y 0x1p+0 0x1p+0", "x 1.0 0x1p+0", "x 0x1p+0 0x1q"}) {
    EXPECT_FALSE(optimize::readNumbersLine(bad, "x", two)) << bad;
  }
}

}  // namespace
