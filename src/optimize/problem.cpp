/*
 * Parses the optimiser's command-line texts for free parameters and constraints, and reduces a
 * figure over a point's rows to its worst value. The readers return nothing on failure and put the
 * expected form in `error`. readFree splits the text at the first '=' and the first ':' after it,
 * then checks the name against the parameter table and both bounds against what that parameter
 * accepts.
 */
#include "optimize/problem.h"

#include <cmath>

#include "sweep/grid.h"
#include "text/numbers.h"

namespace optimize {

std::optional<FreeParameter> readFree(const std::string& text, std::string& error) {
  const std::size_t equals = text.find('=');
  const std::size_t colon = text.find(':', equals == std::string::npos ? 0 : equals);
  if (equals == std::string::npos || colon == std::string::npos) {
    error = "NAME=LOW:HIGH is expected";
    return std::nullopt;
  }
  const auto parameter = sweep::parameterNamed(std::string_view(text).substr(0, equals));
  if (!parameter) {
    error = "a parameter name (" + sweep::parameterNames() + ") before '=' is expected";
    return std::nullopt;
  }
  const auto low = text::readNumber(std::string_view(text).substr(equals + 1, colon - equals - 1));
  const auto high = text::readNumber(std::string_view(text).substr(colon + 1));
  // The negated comparison also rejects NaN bounds and equal ones, so "x=2:2" fails.
  if (!low || !high || !(*low < *high)) {
    error = "bounds LOW:HIGH with LOW below HIGH are expected";
    return std::nullopt;
  }
  const auto& info = sweep::infoOf(*parameter);
  if (!info.accepts(*low) || !info.accepts(*high)) {
    error = "bounds of " + std::string(info.name) + " that are " + std::string(info.expected) + " are expected";
    return std::nullopt;
  }
  return FreeParameter{*parameter, *low, *high};
}

std::optional<ConstraintText> readConstraint(const std::string& text, std::string& error) {
  // "<=" is tried first. If it is present but misplaced or followed by an unreadable value, the
  // loop breaks without trying ">=". For "gain>=3", "<=" is absent, ">=" is found at index 4, and
  // the result is {"gain", false, 3}.
  for (const auto& [symbol, atMost] : {std::pair{"<=", true}, std::pair{">=", false}}) {
    const std::size_t at = text.find(symbol);
    if (at == std::string::npos) continue;
    const auto value = text::readNumber(std::string_view(text).substr(at + 2));
    if (at == 0 || !value) break;
    return ConstraintText{text.substr(0, at), atMost, *value};
  }
  error = "a constraint FIGURE<=VALUE or FIGURE>=VALUE is expected";
  return std::nullopt;
}

std::optional<double> worstFigure(const std::vector<sweep::Row>& rows, std::size_t column, bool largerWanted) {
  std::optional<double> worst;
  for (const auto& row : rows) {
    const double value = row.ok() ? row.figures[column] : NAN;
    // One row without a lens or a finite figure discards the whole point. No rows also gives
    // nothing.
    if (!std::isfinite(value)) return std::nullopt;
    // With largerWanted, figures 3, 1, 2 keep 1.
    if (!worst || (largerWanted ? value < *worst : value > *worst)) worst = value;
  }
  return worst;
}

}  // namespace optimize
