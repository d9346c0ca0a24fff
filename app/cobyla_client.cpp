/*
 * Runs a local search by driving a separate helper process over text lines. The program sends the
 * problem, answers each "x" point line with an "f" line holding the objective and then the
 * constraint values, and stops when the helper writes the end line. cobylaThroughHelper binds a
 * path into a LocalSearch closure, so each search starts its own process. Each failed exchange
 * becomes a std::runtime_error through helperFailed.
 */
#include "app/cobyla_client.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "app/helper_process.h"

namespace app {
namespace {

[[noreturn]] void helperFailed(const std::string& path, const std::string& how) {
  throw std::runtime_error("the local search helper " + std::filesystem::path(path).filename().string() + " (" +
                           path + ") " + how);
}

void searchThroughHelper(const std::string& path, const optimize::LocalProblem& problem,
                         const optimize::LocalEvaluate& evaluate) {
  HelperProcess helper(path);
  if (!helper.started()) helperFailed(path, "did not start: " + helper.problem());
  // answer holds the objective at index 0 and then one value per constraint; for example, 3
  // constraints give 4 values.
  std::vector<double> x(problem.start.size()), answer(1 + problem.constraints);
  bool talking = helper.send(optimize::problemLine(problem));
  std::string line, notAPoint;
  while (talking && helper.readLine(line)) {
    if (line == optimize::END_LINE) break;
    if (!optimize::readNumbersLine(line, "x", x)) {
      notAPoint = line.substr(0, 60);
      break;
    }
    // A stop: the helper's input closes, it ends quietly and is reaped.
    if (!evaluate(x, answer[0], std::span(answer).subspan(1))) return;
    talking = helper.send(optimize::numbersLine("f", answer));
  }
  // A clean end needs three things: the last send went through, every line read was a point, and
  // the loop left on the end line rather than at the input's end.
  const bool ended = talking && notAPoint.empty() && line == optimize::END_LINE;
  const auto ending = helper.finish();
  if (ended && ending.exitedWithZero) return;
  // The helper's own error line is reported first, ahead of the other causes.
  if (!ending.errorLine.empty()) helperFailed(path, "failed: " + ending.errorLine);
  if (!notAPoint.empty()) helperFailed(path, "wrote a line that is not a point: '" + notAPoint + "'");
  if (!ending.exitedWithZero) helperFailed(path, ending.how);
  helperFailed(path, "ended before its search did");
}

}  // namespace

std::string cobylaHelperPath() { return helperBeside("lensdesign-cobyla"); }

bool cobylaAvailable() { return ::access(cobylaHelperPath().c_str(), X_OK) == 0; }

optimize::LocalSearch cobylaThroughHelper(const std::string& path) {
  return [path](const optimize::LocalProblem& problem, const optimize::LocalEvaluate& evaluate) {
    searchThroughHelper(path, problem, evaluate);
  };
}

}  // namespace app
