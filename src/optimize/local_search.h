// The local stage's search engine, as the optimiser sees it: a derivative-free
// search for the least objective in the unit box with inequality constraints,
// which asks for the values at each point it needs. The optimiser keeps the
// best point itself, so an engine returns nothing. The program's engine is
// cobyla::search; a test may give any other.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace optimize {

struct LocalProblem {
  std::size_t constraints = 0;  // how many values besides the objective each point has
  std::vector<double> start;    // in the unit box; its size is the dimension
  double step = 0.0;            // the initial step in every direction
};

// The objective and the constraints (met when <= 0) at x; false ends the
// search at once (a stop was asked for).
using LocalEvaluate = std::function<bool(std::span<const double> x, double& objective, std::span<double> constraints)>;

// Runs one search. Throws std::runtime_error when the engine itself fails.
using LocalSearch = std::function<void(const LocalProblem& problem, const LocalEvaluate& evaluate)>;

}  // namespace optimize
