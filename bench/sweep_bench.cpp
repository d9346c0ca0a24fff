// Points per second of a sweep: design and budget of a 1001-sample lens
// (with its dimensions, as a sweep's row has them), without patterns, on one
// thread and on every core. The goal: 1000 points/s per core, and 1.8 times
// the one-thread rate on two cores.
#include <benchmark/benchmark.h>

#include <thread>

#include "app/memory_setup.h"
#include "sweep/design_evaluator.h"

namespace {

sweep::DesignCase lens1001() {
  sweep::DesignCase design;
  design.lens.shape.side = lens::Side::Inner;
  design.lens.shape.epsilon = 2.56;
  design.lens.shape.edgeDistance = 100.0;
  design.lens.width = 50.0;
  design.lens.thickness = 1.0;
  design.samples = 1001;
  design.analysis.feeds.push_back(radiation::cosHalfFeed(60.0, -10.0));
  design.analysis.frequencyGHz = 30.0;
  design.analysis.metresPerUnit = 1e-3;
  design.analysis.wantField = false;
  return design;
}

void BM_SweepPoints(benchmark::State& state) {
  // As in the program: freed memory stays in the heap. Without it each
  // point's work arrays are taken from and given back to the system, and
  // flushing the mappings costs a sixth of the time.
  static const bool heapSetUp = (app::backHeapWithHugePages(), true);
  (void)heapSetUp;
  const unsigned jobs = static_cast<unsigned>(state.range(0));
  const sweep::DesignEvaluator evaluator(lens1001(), {sweep::Parameter::EdgeDistance});
  constexpr std::size_t POINTS = 2000;
  std::size_t done = 0;
  for (auto _ : state) {
    sweep::RunControl control;
    control.jobs = jobs;
    const auto outcome = sweep::runPoints(
        POINTS, 1, [](std::size_t i, std::span<double> v) { v[0] = 60.0 + 0.1 * static_cast<double>(i); },
        evaluator, control, [](std::size_t, std::span<const double>, const std::vector<sweep::Row>&) {});
    done += outcome.done;
  }
  state.counters["points_per_s"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  state.counters["jobs"] = jobs;
}
BENCHMARK(BM_SweepPoints)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
