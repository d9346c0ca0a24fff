// The `optimize` subcommand: options into a problem, the optimiser, a report
// of the optimum, then the optimum designed and written by the design command.
#include "app/optimize_command.h"

#include <algorithm>
#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/design_command.h"
#include "app/design_options.h"
#include "files/exit_status.h"
#include "app/output_run.h"
#include "app/parameter_options.h"
#include "app/radiation_options.h"
#include "cobyla/search.h"
#include "optimize/optimizer.h"
#include "files/stop_signals.h"
#include "sweep/design_evaluator.h"
#include "sweep/table_writers.h"
#include "text/escape.h"

namespace app {
namespace {

// Whether a figure's name is one of the far-field columns --patterns adds.
bool isFarFieldFigure(std::string name) {
  // Dashes become underscores, so a name matches a key itself or any name that starts with the key
  // and an underscore: "hpbw-e-deg" becomes "hpbw_e_deg", which starts with "hpbw_e_".
  std::replace(name.begin(), name.end(), '-', '_');
  for (const char* key : {"hpbw_e", "hpbw_h", "sidelobe_e", "sidelobe_h", "sidelobe", "peak_sidelobe", "cross_peak"}) {
    if (name == key || name.rfind(std::string(key) + "_", 0) == 0) return true;
  }
  return false;
}

// Returns the index of the named figure among the design's columns. A name that is absent refuses
// the option with every column key listed, and a far-field name also gets a hint about --patterns.
std::size_t figureColumn(const std::vector<sweep::Column>& columns, const std::string& option,
                         const std::string& name) {
  const int index = sweep::columnIndex(columns, name);
  if (index >= 0) return static_cast<std::size_t>(index);
  std::string names;
  for (const auto& column : columns) names += (names.empty() ? "" : ", ") + column.key;
  std::string hint;
  if (isFarFieldFigure(name)) hint = " (the far-field figures need --patterns, with --frequency and --unit)";
  throw Refused(option,
                             "a figure of the design (" + names + ") is expected, got " + text::quoted(name) + hint);
}

// The problem the options state; without columns, its free parameters alone.
optimize::Problem problemOf(const OptimizeOptions& s, const std::vector<sweep::Column>& columns) {
  optimize::Problem problem;
  // The count is checked before any text is read, so too many parameters are refused whatever they
  // say. An empty list passes here, since the parser itself requires --free.
  if (s.free.size() > optimize::MAX_FREE) {
    throw Refused("--free", "1 to 4 free parameters are expected, got " + std::to_string(s.free.size()));
  }
  for (const auto& text : s.free) {
    std::string error;
    const auto free = optimize::readFree(text, error);
    if (!free) throw Refused("--free", error + ", got " + text::quoted(text));
    // Parameters are compared by kind, not by text, so one parameter given twice with different
    // bounds is still refused.
    for (const auto& other : problem.free) {
      if (other.parameter == free->parameter) {
        throw Refused("--free", "each parameter once is expected, got " +
                                                 std::string(sweep::infoOf(free->parameter).name) + " twice");
      }
    }
    problem.free.push_back(*free);
  }
  // On the first pass, with no columns, the goal and the constraints are left unread, so their
  // figure names are checked only on the second pass.
  if (columns.empty()) return problem;
  // runOptimize has already refused both or neither of --maximize and --minimize, so an empty
  // maximize means minimize holds the figure.
  problem.goal.maximize = !s.maximize.empty();
  problem.goal.column = problem.goal.maximize ? figureColumn(columns, "--maximize", s.maximize)
                                              : figureColumn(columns, "--minimize", s.minimize);
  for (const auto& text : s.constraints) {
    std::string error;
    const auto constraint = optimize::readConstraint(text, error);
    if (!constraint) throw Refused("--constraint", error + ", got " + text::quoted(text));
    // Each constraint keeps its column index, its direction, its value and the text as given,
    // which the messages print back.
    problem.constraints.push_back(
        {figureColumn(columns, "--constraint", constraint->figure), constraint->atMost, constraint->value, text});
  }
  return problem;
}

void printOptimum(std::ostream& out, const optimize::Problem& problem, const optimize::Outcome& outcome,
                  const std::vector<sweep::Column>& columns) {
  // This is called only for a feasible outcome, whose goal is set. outcome.values is indexed like
  // problem.free, and each row's figures are indexed like columns.
  const auto& goal = columns[problem.goal.column];
  out << "Optimum: " << (problem.goal.maximize ? "largest " : "smallest ") << goal.header() << " = "
      << sweep::shortest(*outcome.goal) << '\n';
  for (std::size_t i = 0; i < problem.free.size(); ++i) {
    out << "  " << sweep::infoOf(problem.free[i].parameter).name << " = " << sweep::shortest(outcome.values[i])
        << '\n';
  }
  for (std::size_t r = 0; r < outcome.rows.size(); ++r) {
    // Several rows are labelled "Feed 1:", "Feed 2:" and so on, while a single row is labelled
    // "Figures:".
    out << (outcome.rows.size() > 1 ? "  Feed " + std::to_string(r + 1) + ":" : std::string("  Figures:"));
    for (std::size_t c = 0; c < columns.size(); ++c) {
      out << ' ' << columns[c].header() << " = " << sweep::shortest(outcome.rows[r].figures[c])
          << (c + 1 < columns.size() ? "," : "");
    }
    out << '\n';
  }
  out << "  Designs evaluated: " << outcome.evaluations << '\n';
  // outcome.active is indexed like problem.constraints.
  for (std::size_t i = 0; i < problem.constraints.size(); ++i) {
    out << "  Constraint " << problem.constraints[i].text << ": " << (outcome.active[i] ? "active" : "inactive")
        << '\n';
  }
}

}  // namespace

int runOptimize(pipeline::DesignRequest request, const OptimizeOptions& s) {
  // Equal emptiness means both options are given or neither is, and each case is refused.
  if (s.maximize.empty() == s.minimize.empty()) {
    throw Refused("--maximize", "exactly one of --maximize and --minimize is expected");
  }
  // The free parameters are read twice: first for the design's columns, then with them.
  const auto freeOnly = problemOf(s, {});
  // The first pass gives the evaluator's parameter list, the bounds as two-value lists for
  // checkParameters, and the lower corner made of every low bound.
  std::vector<sweep::Parameter> parameters;
  std::vector<ParameterValues> bounds;
  std::vector<double> corner;
  for (const auto& free : freeOnly.free) {
    parameters.push_back(free.parameter);
    bounds.push_back({free.parameter, {free.low, free.high}});
    corner.push_back(free.low);
  }
  // The request is validated with the free parameters counted as giving their options, and the
  // feed values are checked at both bounds.
  checkParameters(request, s.run, bounds, "--free");
  // The files read and written are checked before the search, not after it.
  const auto readInputs = [&] { return checkDesignFiles(request), readFeedTables(request), files::EXIT_DONE; };
  if (const int status = runCatchingStops(readInputs)) return status;
  // The evaluator gets a copy without the field and, unless --patterns is given, without the
  // pattern step, so each point computes only figures. The request itself keeps both for the final
  // design.
  pipeline::DesignRequest rows = request;
  rows.analysis.wantField = false;
  if (!s.run.patterns) rows.patternStepDeg.reset();
  // A design's analysis looks at the stop request too, so a long point ends soon.
  rows.analysis.stopRequested = [] { return files::pendingStopSignal() != 0; };
  const sweep::DesignEvaluator evaluator(std::move(rows), parameters);
  // Every point has the columns of the lower corner.
  const auto columns = sweep::designColumns(evaluator.caseAt(corner), request.unit);
  // The goal's and constraints' column indices refer to the corner's column list.
  const optimize::Problem problem = problemOf(s, columns);

  // The stop signals are installed just before the search, whose stopRequested callbacks poll the
  // noted signal.
  files::installStopSignals();
  ProgressLine progress(s.run.quiet);
  optimize::Settings settings;
  settings.localSearch = cobyla::search;
  settings.jobs = sweep::jobsFor(s.run.jobs);
  settings.stopRequested = [] { return files::pendingStopSignal() != 0; };
  settings.progress = [&](std::size_t done, std::size_t total, double seconds) { progress.show(done, total, seconds); };
  // The lambda keeps outcome const, and on a thrown error it still ends the progress line before
  // rethrowing.
  const auto outcome = [&] {
    try {
      return optimize::solve(problem, evaluator, settings);
    } catch (...) {
      progress.finish();  // the error goes on a line of its own
      throw;
    }
  }();
  progress.finish();
  // A stopped search writes no file and returns 128 plus the signal, through stoppedBySignal.
  if (outcome.stopped) {
    return stoppedBySignal("after " + std::to_string(outcome.evaluations) + " designs; nothing written");
  }
  if (!outcome.feasible) {
    // Standard output is flushed so the error line follows anything already printed there.
    std::cout.flush();
    if (!outcome.lensFound) {
      std::cerr << "lensdesign: no lens exists within the bounds of the free parameters (" << outcome.evaluations
                << " designs evaluated)\n";
    } else if (outcome.unmet) {
      const auto& c = problem.constraints[*outcome.unmet];
      // The third argument is true for an at-least constraint. A missing figure is printed as NaN.
      const auto figure = optimize::worstFigure(outcome.rows, c.column, !c.atMost);
      std::cerr << "lensdesign: no design meets the constraint " << c.text << " within the bounds (closest: "
                << columns[c.column].header() << " = " << sweep::shortest(figure.value_or(NAN)) << ", "
                << outcome.evaluations << " designs evaluated)\n";
    }
    return files::EXIT_NO_LENS;
  }
  // When the CSV or JSON goes to standard output ("-"), the summary goes to standard error so it
  // stays out of the table.
  std::ostream& summary = (request.outputs.csv == "-" || request.outputs.json == "-") ? std::cerr : std::cout;
  printOptimum(summary, problem, outcome, columns);
  // The optimum's values are applied to the full request, and runDesign writes that design; its
  // status is the command's.
  for (std::size_t i = 0; i < problem.free.size(); ++i) {
    sweep::apply(problem.free[i].parameter, outcome.values[i], request);
  }
  return runDesign(request);
}


}  // namespace app
