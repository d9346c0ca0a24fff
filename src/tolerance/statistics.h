// What the trials' figures add up to: the mean, the standard deviation and
// percentiles of a figure, and the share of trials that meet requirements,
// with its standard error. Numbers in, numbers out.
#pragma once

#include <cstddef>
#include <vector>

namespace tolerance {

struct FigureStatistics {
  std::size_t count = 0;  // trials with the figure (a trial without a lens has none)
  double mean = 0.0;
  double standardDeviation = 0.0;  // of the sample (divisor count - 1); 0 for one value
  double p5 = 0.0, p50 = 0.0, p95 = 0.0;
};

// The statistics of the finite values; count 0 (and NaN figures) when there are none.
FigureStatistics statisticsOf(std::vector<double> values);

// The p-th percentile (0 to 100) of sorted values, interpolated linearly
// between the order statistics at rank p/100 (count - 1) from the lowest.
double percentile(const std::vector<double>& sorted, double p);

// The share of `trials` that passed, and its binomial standard error
// sqrt(y (1 - y) / trials); NaN for no trials.
struct Yield {
  std::size_t passed = 0, trials = 0;
  double share() const;
  double standardError() const;
};

}  // namespace tolerance
