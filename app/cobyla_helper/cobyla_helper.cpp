// lensdesign-cobyla: the optimiser's local search for lensdesign, which runs
// it so that only this program loads NLopt. The lines it reads and writes are
// in optimize/local_search.h: a problem, then for each point it needs an "x"
// line out and an "f" line back, and "end" when the search is over. An input
// that ends (lensdesign stopped or died) ends it quietly with status 0.
// Statuses: 0 done or stopped, 64 the input is not what lensdesign sends.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cobyla/nlopt_search.h"

namespace {

// One line of standard input without its newline; false at its end.
bool readLine(std::string& line) {
  line.clear();
  for (int c; (c = getchar_unlocked()) != EOF;) {
    if (c == '\n') return true;
    line += static_cast<char>(c);
  }
  return !line.empty();
}

bool writeLine(const std::string& line) {
  return std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && std::fflush(stdout) == 0;
}

int unexpected(const char* what) {
  std::fprintf(stderr, "lensdesign-cobyla: %s from lensdesign is expected on standard input\n", what);
  return 64;
}

}  // namespace

int main() {
  // A lensdesign that has ended shows up as a failed write, handled as its input's end.
  std::signal(SIGPIPE, SIG_IGN);
  std::string line;
  if (!readLine(line)) return 0;
  optimize::LocalProblem problem;
  if (!optimize::readProblemLine(line, problem)) return unexpected("a local search problem");
  bool gone = false, garbled = false;
  std::vector<double> answer(1 + problem.constraints);
  cobyla::search(problem, [&](std::span<const double> x, double& objective, std::span<double> constraints) {
    if (!writeLine(optimize::numbersLine("x", x)) || !readLine(line)) {
      gone = true;
      return false;
    }
    if (!optimize::readNumbersLine(line, "f", answer)) {
      garbled = true;
      return false;
    }
    objective = answer[0];
    std::copy(answer.begin() + 1, answer.end(), constraints.begin());
    return true;
  });
  if (garbled) return unexpected("an \"f\" line of the point's values");
  if (gone) return 0;
  writeLine(std::string(optimize::END_LINE) + "\n");
  return 0;
}
