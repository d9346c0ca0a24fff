// The best design within bounds: a global stage, then a local one.
//
// Global: a Latin hypercube of points over the free parameters' box, drawn
// from a generator with a fixed seed and evaluated on every core. Local:
// from the best few of them (feasible first, then by the goal; infeasible by
// how far they miss the constraints), the local search engine the settings
// name (COBYLA, see optimize/local_search.h), each start on a thread of its
// own. Every run is deterministic, so the answer is the same whatever
// the number of threads. A point where no lens exists is infeasible: the
// local stage sees a large penalty there, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "optimize/local_search.h"
#include "optimize/problem.h"
#include "sweep/parallel_run.h"

namespace optimize {

struct Settings {
  unsigned jobs = 1;
  std::uint64_t seed = 20;
  std::size_t globalPoints = 0;  // 0: 100 per free parameter
  std::size_t starts = 4;        // local runs
  LocalSearch localSearch;       // required; its failure (an exception) is the solve's
  std::function<bool()> stopRequested;
  std::function<void(std::size_t done, std::size_t total, double seconds)> progress;
};

struct Outcome {
  bool stopped = false;
  bool feasible = false;
  std::vector<double> values;     // the best point (feasible, or the least infeasible)
  std::vector<sweep::Row> rows;   // its rows
  std::optional<double> goal;     // its goal figure (worst over the feeds)
  std::size_t evaluations = 0;
  std::vector<bool> active;       // per constraint: met with equality at the best point
  std::optional<std::size_t> unmet;  // without a feasible point: the constraint missed the most
  bool lensFound = false;         // some point had a lens
};

Outcome solve(const Problem& problem, const sweep::Evaluator& evaluator, const Settings& settings);

}  // namespace optimize
