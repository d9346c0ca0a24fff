/*
 * Reads sweep axes from "NAME=..." text, checks a set of them, and turns a point's index into one
 * value per axis. readAxis splits at the first '=' and looks up the parameter. It reads a range
 * when the rest holds a ':' and a list otherwise, then tests every value with the parameter's
 * accepts check. checkAxes limits the number of axes, refuses a repeated parameter, and bounds the
 * product of the value counts. Grid stores that product as its size and decodes an index digit by
 * digit, first axis fastest.
 */
#include "sweep/grid.h"

#include <cstdint>

#include "text/numbers.h"

namespace sweep {
namespace {

// Empty parts are kept and there is always at least one part: "1,,2" gives three parts and an
// empty text gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

constexpr const char* FORM = "NAME=START:STOP:COUNT or NAME=V1,V2,...";

std::optional<std::vector<double>> rangeValues(std::string_view text, std::string& error) {
  const auto parts = split(text, ':');
  // Anything other than exactly three parts leaves all three empty, so the one error message
  // covers both a wrong part count and an unreadable part.
  const auto start = parts.size() == 3 ? text::readNumber(parts[0]) : std::nullopt;
  const auto stop = parts.size() == 3 ? text::readNumber(parts[1]) : std::nullopt;
  const auto count = parts.size() == 3 ? text::readWhole(parts[2]) : std::nullopt;
  if (!start || !stop || !count) {
    error = std::string("a range as START:STOP:COUNT with numbers and a whole COUNT is expected");
    return std::nullopt;
  }
  // Written as a negation so that a NaN bound is refused as well.
  if (!(*start < *stop)) {
    error = "a range whose START is below its STOP is expected";
    return std::nullopt;
  }
  if (*count < 2 || *count > static_cast<int64_t>(MAX_POINTS)) {
    error = "a COUNT from 2 to " + std::to_string(MAX_POINTS) + " is expected";
    return std::nullopt;
  }
  std::vector<double> values(static_cast<std::size_t>(*count));
  const double last = static_cast<double>(*count - 1);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // For example, "0:1:5" gives 0, 0.25, 0.5, 0.75 and 1.
    values[i] = *start + (*stop - *start) * (static_cast<double>(i) / last);
  }
  // start + (stop - start) * 1 can differ from stop by rounding, so the last value is set to STOP
  // exactly.
  values.back() = *stop;
  return values;
}

// A text with no comma is a list of one value; a single unreadable part refuses the whole list.
std::optional<std::vector<double>> listValues(std::string_view text, std::string& error) {
  std::vector<double> values;
  for (const auto part : split(text, ',')) {
    const auto value = text::readNumber(part);
    if (!value) {
      error = "a list of numbers V1,V2,... is expected";
      return std::nullopt;
    }
    values.push_back(*value);
  }
  return values;
}

}  // namespace

std::optional<Axis> readAxis(const std::string& text, std::string& error) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) {
    error = std::string(FORM) + " is expected";
    return std::nullopt;
  }
  const auto parameter = parameterNamed(std::string_view(text).substr(0, equals));
  if (!parameter) {
    error = "a parameter name (" + parameterNames() + ") before '=' is expected";
    return std::nullopt;
  }
  const std::string_view values = std::string_view(text).substr(equals + 1);
  // Any ':' in the values selects the range form.
  const auto parsed = values.find(':') != std::string_view::npos ? rangeValues(values, error)
                                                                  : listValues(values, error);
  if (!parsed) return std::nullopt;
  const auto& info = infoOf(*parameter);
  for (double value : *parsed) {
    if (!info.accepts(value)) {
      error = "values of " + std::string(info.name) + " that are " + std::string(info.expected) +
              " are expected";
      return std::nullopt;
    }
  }
  return Axis{*parameter, *parsed};
}

std::optional<std::string> checkAxes(const std::vector<Axis>& axes, std::size_t maxAxes) {
  if (axes.empty() || axes.size() > maxAxes) {
    return "1 to " + std::to_string(maxAxes) + " parameters are expected, got " + std::to_string(axes.size());
  }
  std::size_t points = 1;
  for (std::size_t i = 0; i < axes.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (axes[i].parameter == axes[j].parameter) {
        return "each parameter once is expected, got " + std::string(infoOf(axes[i].parameter).name) + " twice";
      }
    }
    const std::size_t count = axes[i].values.size();
    // Tests points * count > MAX_POINTS without overflowing. For example, with points 5000000 and
    // count 3, 10000000 / 5000000 is 2, which is below 3, so the grid is refused.
    if (count > MAX_POINTS / points) {
      return "a grid of at most " + std::to_string(MAX_POINTS) + " points is expected";
    }
    points *= count;
  }
  return std::nullopt;
}

Grid::Grid(std::vector<Axis> axes) : axes_(std::move(axes)) {
  // size_ starts at 1, so it ends as the product of the axes' value counts.
  for (const auto& axis : axes_) size_ *= axis.values.size();
}

// Mixed-radix decoding: with counts 3 and 4, index 7 gives axis 0 the value at 7 % 3 = 1; the
// index then becomes 2, giving axis 1 the value at 2 % 4 = 2. `values` needs one slot per axis.
void Grid::valuesAt(std::size_t index, std::span<double> values) const {
  for (std::size_t i = 0; i < axes_.size(); ++i) {
    const std::size_t count = axes_[i].values.size();
    values[i] = axes_[i].values[index % count];
    index /= count;
  }
}

}  // namespace sweep
