// A problem whose optimum is known in closed form, for the optimiser's tests.
#pragma once

#include <cmath>

#include "cobyla/search.h"
#include "optimize/optimizer.h"

namespace lenstest {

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

// The largest f over x in [0, 5], y in [-2, 4].
inline optimize::Problem bowl() {
  optimize::Problem problem;
  problem.free = {{sweep::Parameter::EdgeDistance, 0.0, 5.0}, {sweep::Parameter::Radius, -2.0, 4.0}};
  problem.goal = {0, true};
  return problem;
}

// Settings with the in-process engine.
inline optimize::Settings inProcess(unsigned jobs = 1) {
  optimize::Settings settings;
  settings.jobs = jobs;
  settings.localSearch = cobyla::search;
  return settings;
}

}  // namespace lenstest
