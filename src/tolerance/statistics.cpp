/*
 * Summarises one figure's trial values: statisticsOf drops the non-finite values, takes the mean
 * and then the sample standard deviation about it in a second pass, sorts, and reads three
 * percentiles through percentile, which needs sorted input. Yield turns a pass count into a share
 * and its binomial standard error.
 */
#include "tolerance/statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolerance {

double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return std::numeric_limits<double>::quiet_NaN();
  // The rank runs from 0 to size - 1. With 5 values and p = 95, rank = 3.8, so the result is
  // sorted[3] + 0.8 (sorted[4] - sorted[3]).
  const double rank = p / 100.0 * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(rank));
  // At p = 100 the rank is size - 1 exactly, and the min keeps `above` inside the vector.
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (rank - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

FigureStatistics statisticsOf(std::vector<double> values) {
  std::erase_if(values, [](double v) { return !std::isfinite(v); });
  FigureStatistics s;
  s.count = values.size();
  if (values.empty()) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    s.mean = s.standardDeviation = s.p5 = s.p50 = s.p95 = none;
    return s;
  }
  // Two passes: the mean, then the squares about it (no cancellation).
  double sum = 0.0;
  for (const double v : values) sum += v;
  s.mean = sum / static_cast<double>(s.count);
  double squares = 0.0;
  for (const double v : values) squares += (v - s.mean) * (v - s.mean);
  s.standardDeviation = s.count > 1 ? std::sqrt(squares / static_cast<double>(s.count - 1)) : 0.0;
  // The percentiles read order statistics, so the sort has to come after the mean and before them.
  std::sort(values.begin(), values.end());
  s.p5 = percentile(values, 5.0);
  s.p50 = percentile(values, 50.0);
  s.p95 = percentile(values, 95.0);
  return s;
}

double Yield::share() const {
  if (trials == 0) return std::numeric_limits<double>::quiet_NaN();
  return static_cast<double>(passed) / static_cast<double>(trials);
}

double Yield::standardError() const {
  const double y = share();
  // With no trials the share is NaN, and so is this. A share of 0 or 1 gives an error of 0.
  return std::sqrt(y * (1.0 - y) / static_cast<double>(trials));
}

}  // namespace tolerance
