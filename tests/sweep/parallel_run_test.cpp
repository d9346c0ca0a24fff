// Points on several threads: every point once, rows in point order, the same
// rows whatever the number of threads, and an unbroken prefix when stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "radiation/stop_check.h"
#include "sweep/parallel_run.h"
#include "sweep/progress.h"

namespace {

// Rows that depend on the values alone, with work enough to interleave threads.
class Wavy : public sweep::Evaluator {
 public:
  // The sum depends only on values[0], so the same point gives the same bits on any thread. The
  // two identical rows let the handler check that every row of a point arrives.
  std::vector<sweep::Row> evaluate(std::span<const double> values) const override {
    ++calls;
    double sum = 0.0;
    for (int i = 1; i <= 200; ++i) sum += std::sin(values[0] * i) / i;
    sweep::Row row{sum > 0 ? "ok" : "no lens", {values[0], values[1], sum}};
    return {row, row};
  }
  // It is mutable so the const evaluate can count, and atomic because several threads may call
  // evaluate at once.
  mutable std::atomic<int> calls{0};
};

// Records what the row handler received, in the order it received it.
struct Collected {
  std::vector<std::size_t> order;
  std::vector<std::vector<double>> figures;
  sweep::RunOutcome outcome;
};

// Runs count points of two values each. The filler sets point i's values, and the handler checks
// that values[0] matches i, so each handler call carries the values filled for that same index.
Collected run(std::size_t count, unsigned jobs, std::function<bool()> stop = {}) {
  Wavy wavy;
  Collected collected;
  sweep::RunControl control;
  control.jobs = jobs;
  control.stopRequested = std::move(stop);
  collected.outcome = sweep::runPoints(
      count, 2,
      [](std::size_t i, std::span<double> v) {
        // Point 250, for example, gets 2.5 and 250 % 7 = 5.
        v[0] = 0.01 * static_cast<double>(i);
        v[1] = static_cast<double>(i % 7);
      },
      wavy, control, [&](std::size_t i, std::span<const double> values, const std::vector<sweep::Row>& rows) {
        collected.order.push_back(i);
        EXPECT_EQ(values[0], 0.01 * static_cast<double>(i));
        EXPECT_EQ(rows.size(), 2u);
        collected.figures.push_back(rows[0].figures);
      });
  return collected;
}

TEST(ParallelRun, SameRowsInPointOrderWhateverTheThreads) {
  const auto one = run(3001, 1);
  for (const unsigned jobs : {2u, 3u, 8u}) {
    const auto many = run(3001, jobs);
    ASSERT_EQ(many.order.size(), 3001u) << jobs;
    for (std::size_t i = 0; i < many.order.size(); ++i) ASSERT_EQ(many.order[i], i) << jobs;
    EXPECT_EQ(many.figures, one.figures) << jobs;  // bit for bit
    EXPECT_FALSE(many.outcome.stopped);
    EXPECT_EQ(many.outcome.done, 3001u);
  }
}

// The stop callback answers true after its 1500th call. The number of points finished by then is
// not fixed, so the test only requires a count strictly between 0 and all, with the handler having
// seen exactly 0..done-1.
TEST(ParallelRun, StoppedRunHandsOnAnUnbrokenPrefix) {
  for (const unsigned jobs : {1u, 4u}) {
    std::atomic<int> asked{0};
    // The counter is atomic because the callback may be asked from several threads.
    const auto stopped = run(100000, jobs, [&] { return ++asked > 1500; });
    EXPECT_TRUE(stopped.outcome.stopped);
    EXPECT_GT(stopped.outcome.done, 0u);
    EXPECT_LT(stopped.outcome.done, 100000u);
    ASSERT_EQ(stopped.order.size(), stopped.outcome.done);
    for (std::size_t i = 0; i < stopped.order.size(); ++i) ASSERT_EQ(stopped.order[i], i);
  }
}

// A point that throws at point 700: a stop inside the point ends the run as a
// stop; any other error is thrown to the caller, on whichever thread it arose.
class FailingAt : public sweep::Evaluator {
 public:
  // asStop chooses which exception point 700 throws.
  explicit FailingAt(bool asStop) : asStop_(asStop) {}
  std::vector<sweep::Row> evaluate(std::span<const double> values) const override {
    if (values[0] == 700.0) {
      if (asStop_) throw radiation::Stopped();
      throw std::runtime_error("no memory for point 700");
    }
    return {sweep::Row{"ok", {values[0]}}};
  }

 private:
  bool asStop_;
};

// With any number of threads, a stop at point 700 reports done as 700, so later points already
// finished on other threads are neither counted nor handed on. Any other error escapes runPoints.
TEST(ParallelRun, APointsStopOrErrorEndsTheRunOnAnyThread) {
  for (const unsigned jobs : {1u, 2u, 4u}) {
    std::size_t handed = 0;
    const auto runWith = [&](const sweep::Evaluator& evaluator) {
      sweep::RunControl control;
      control.jobs = jobs;
      return sweep::runPoints(
          2000, 1, [](std::size_t i, std::span<double> v) { v[0] = static_cast<double>(i); }, evaluator, control,
          [&](std::size_t i, std::span<const double>, const std::vector<sweep::Row>&) { EXPECT_EQ(i, handed++); });
    };
    const auto stopped = runWith(FailingAt(true));
    EXPECT_TRUE(stopped.stopped) << jobs;
    EXPECT_EQ(stopped.done, 700u) << jobs;  // the points before the stopped one
    // The handler's expected index restarts for the second run.
    handed = 0;
    EXPECT_THROW(runWith(FailingAt(false)), std::runtime_error) << jobs;
  }
}

// The rate is done over seconds and the time left is what remains divided by the rate. 1000 at 2 s
// gives 500/s and 9000/500 = 18 s. 9900/100 = 99 s shows as 1 min 39 s. 999990/10 = 99999 s shows
// as 27 h 46 min, with the seconds dropped. The cases at 0 and 0.5 s give the count alone.
TEST(Progress, SaysDoneTotalRateAndTimeLeft) {
  struct Case {
    std::size_t done, total;
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, 100, 0.0, "0 of 100 points"},
      {50, 100, 0.5, "50 of 100 points"},
      {1000, 10000, 2.0, "1000 of 10000 points, 500 points/s, 18 s left"},
      {100, 10000, 1.0, "100 of 10000 points, 100 points/s, 1 min 39 s left"},
      {10, 1000000, 1.0, "10 of 1000000 points, 10 points/s, 27 h 46 min left"},
  };
  for (const auto& c : cases) EXPECT_EQ(sweep::progressText(c.done, c.total, c.seconds), c.text);
}

}  // namespace
