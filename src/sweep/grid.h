// The points of a sweep: one to three parameters, each with its values, and
// every combination of them. The first parameter varies fastest, so the rows
// of one value of the second parameter (one curve of the chart) lie together.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sweep/parameters.h"

namespace sweep {

inline constexpr std::size_t MAX_PARAMETERS = 3;
inline constexpr std::size_t MAX_POINTS = 10000000;

struct Axis {
  Parameter parameter;
  std::vector<double> values;
};

// "NAME=START:STOP:COUNT" (COUNT values evenly spaced, both ends included,
// START below STOP, COUNT from 2) or "NAME=V1,V2,..." (one value or more);
// every value within what the parameter takes. On failure, nothing, and
// `error` says what was expected.
std::optional<Axis> readAxis(const std::string& text, std::string& error);

// Checks a whole set of axes: one to `maxAxes` of them, no parameter twice, at
// most MAX_POINTS points. Returns what was expected, or nothing.
std::optional<std::string> checkAxes(const std::vector<Axis>& axes, std::size_t maxAxes);

class Grid {
 public:
  explicit Grid(std::vector<Axis> axes);

  const std::vector<Axis>& axes() const { return axes_; }
  std::size_t size() const { return size_; }
  // The values of point `index`, one per axis.
  void valuesAt(std::size_t index, std::span<double> values) const;

 private:
  std::vector<Axis> axes_;
  std::size_t size_ = 1;
};

}  // namespace sweep
