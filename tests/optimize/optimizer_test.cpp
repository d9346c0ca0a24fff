// The optimiser on figures whose optimum is known in closed form: a smooth
// bowl, the same bowl cut by a constraint, a region where no lens exists, a
// constraint nobody can meet, the same answer on any number of threads, and a
// stop that ends every local run.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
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

// Counts the points and asks for a stop a few points into the local stage.
class Counting : public sweep::Evaluator {
 public:
  explicit Counting(std::size_t stopAfter) : stopAfter_(stopAfter) {}
  std::vector<sweep::Row> evaluate(std::span<const double> v) const override {
    count_.fetch_add(1);
    return Bowl{}.evaluate(v);
  }
  bool stop() const { return count_.load() > stopAfter_; }

 private:
  std::size_t stopAfter_;
  mutable std::atomic<std::size_t> count_{0};
};

TEST(Optimizer, AStopEndsEveryLocalRun) {
  const Counting counting(200 + 10);  // the global stage has 200 points
  auto settings = inProcess(2);
  settings.stopRequested = [&] { return counting.stop(); };
  const auto outcome = optimize::solve(bowl(), counting, settings);
  EXPECT_TRUE(outcome.stopped);
  EXPECT_LT(outcome.evaluations, 200u + 10u + 4u);  // at most one more point per run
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
