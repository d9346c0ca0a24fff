// An optimisation of a design: the free parameters with their bounds, the
// figure to make largest or smallest, and the bounds on other figures; read
// from their command-line texts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sweep/design_case.h"
#include "sweep/parameters.h"

namespace optimize {

inline constexpr std::size_t MAX_FREE = 4;

struct FreeParameter {
  sweep::Parameter parameter;
  double low = 0.0, high = 0.0;
};

// "FIGURE<=VALUE" or "FIGURE>=VALUE".
struct ConstraintText {
  std::string figure;
  bool atMost = true;
  double value = 0.0;
};

// "NAME=LOW:HIGH", LOW below HIGH, both within what the parameter takes; or
// nothing, with `error` saying what was expected.
std::optional<FreeParameter> readFree(const std::string& text, std::string& error);
std::optional<ConstraintText> readConstraint(const std::string& text, std::string& error);

struct Goal {
  std::size_t column = 0;  // in the evaluator's columns
  bool maximize = true;
};

struct Constraint {
  std::size_t column = 0;
  bool atMost = true;
  double value = 0.0;
  std::string text;  // as given, for messages
};

struct Problem {
  std::vector<FreeParameter> free;
  Goal goal;
  std::vector<Constraint> constraints;
};

// A figure of a point over all its rows (feeds), taken at its worst for the
// direction that matters: the smallest when larger is wanted (a goal to
// maximise, a bound from below), the largest otherwise. Nothing when a row
// has no lens.
std::optional<double> worstFigure(const std::vector<sweep::Row>& rows, std::size_t column, bool largerWanted);

}  // namespace optimize
