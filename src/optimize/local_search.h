// The local stage's search engine, as the optimiser sees it: a derivative-free
// search for the least objective in the unit box with inequality constraints,
// which asks for the values at each point it needs. The optimiser keeps the
// best point itself, so an engine returns nothing; the program runs one in a
// helper process (app/cobyla_client), the tests in-process (cobyla/).
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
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

// The text lines between the program and an engine in another process: every
// number a hexadecimal float, so each value crosses bit for bit.
//   program: problem M STEP X1 .. Xn     engine: x X1 .. Xn      (a point it needs)
//   program: f OBJECTIVE C1 .. Cm        engine: end             (the search is over)
// A closed input tells the engine to stop.
std::string problemLine(const LocalProblem& problem);
bool readProblemLine(std::string_view line, LocalProblem& problem);
// "<tag> V1 .. Vk\n", and its reader, which wants exactly values.size() numbers.
std::string numbersLine(std::string_view tag, std::span<const double> values);
bool readNumbersLine(std::string_view line, std::string_view tag, std::span<double> values);
inline constexpr std::string_view END_LINE = "end";

}  // namespace optimize
