// Points evaluated on several threads, handed back in their own order.
//
// The points are taken in blocks: the threads share out one block's points,
// then the calling thread hands that block's rows to the consumer in order
// before the next block starts. Every point is evaluated alone by the same
// code, so the rows are bit for bit the same whatever the number of threads,
// and memory stays that of one block however many points there are.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <thread>
#include <vector>

#include "sweep/design_case.h"

namespace sweep {

// Evaluates one point from its parameter values; called from several threads
// at once, so it must not change shared state.
class Evaluator {
 public:
  virtual ~Evaluator() = default;
  virtual std::vector<Row> evaluate(std::span<const double> values) const = 0;
};

struct RunControl {
  unsigned jobs = 1;  // threads, 1 or more
  // Asked between points, from any thread: true ends the run after the
  // points already started. A point whose evaluation throws radiation::Stopped
  // (its own stop check saw the same request) ends it at once, unfinished.
  std::function<bool()> stopRequested;
  // Called on the calling thread every `progressSeconds` or so, and once at the end.
  std::function<void(std::size_t done, std::size_t total, double seconds)> progress;
  double progressSeconds = 0.2;
};

struct RunOutcome {
  std::size_t done = 0;  // points handed to the consumer: all of them unless stopped
  bool stopped = false;
};

// Evaluates `count` points, whose values `pointAt(index, values)` writes, and
// hands each point's rows to `consume(index, values, rows)` in index order.
// A point's error ends the run and is thrown here, once every thread is done.
RunOutcome runPoints(std::size_t count, std::size_t parameters,
                     const std::function<void(std::size_t, std::span<double>)>& pointAt,
                     const Evaluator& evaluator, const RunControl& control,
                     const std::function<void(std::size_t, std::span<const double>, const std::vector<Row>&)>& consume);

// Starts up to `count` threads running `work`, as many as the system gives:
// where it can make no more (memory for their stacks, a process limit), the
// threads already started, and the caller, do the work.
void startHelpers(std::vector<std::jthread>& threads, unsigned count, const std::function<void()>& work);

// The number of threads for `--jobs N`: N, or every core for 0.
unsigned jobsFor(unsigned requested);

}  // namespace sweep
