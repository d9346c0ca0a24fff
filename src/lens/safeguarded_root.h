// Root of an increasing function f on [low, high] with f(low) <= 0 <= f(high):
// Newton steps from `start`, a bisection whenever a step would leave the
// bracket or not halve the step before last. f(t, slope) returns the value and
// writes the slope. Not a number where f is not finite.
#pragma once

#include <cmath>
#include <limits>

namespace lens {

template <class Function>
double safeguardedRoot(Function f, double low, double high, double start, double tolerance) {
  double t = (start > low && start < high) ? start : 0.5 * (low + high);
  double step = high - low;
  double stepBefore = step;
  for (int iteration = 0; iteration < 300; ++iteration) {
    double slope = 0.0;
    const double value = f(t, slope);
    if (!std::isfinite(value)) return std::numeric_limits<double>::quiet_NaN();
    if (std::fabs(value) <= tolerance) return t;
    (value < 0.0 ? low : high) = t;
    const double newton = value / slope;
    double next = t - newton;
    stepBefore = step;
    // Newton only while it stays inside the bracket and at least halves the
    // step before last; otherwise bisect.
    if (!(next > low && next < high) || std::fabs(newton) > 0.5 * std::fabs(stepBefore)) {
      step = 0.5 * (high - low);
      next = low + step;
    } else {
      step = newton;
    }
    if (next == t || !(high > low)) return next;
    t = next;
  }
  return t;
}

}  // namespace lens
