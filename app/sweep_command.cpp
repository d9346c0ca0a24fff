// The `sweep` subcommand: every option of `design`, one to three --vary
// parameters, and the rows of every point of their grid as CSV and JSON, with
// a chart of one column. Points run on every core; rows come out in grid
// order. An interrupt completes the tables with the rows finished so far.
#include "app/sweep_command.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/design_options.h"
#include "files/exit_status.h"
#include "app/output_run.h"
#include "app/parameter_options.h"
#include "app/radiation_options.h"
#include "files/output_files.h"
#include "sweep/design_evaluator.h"
#include "sweep/grid.h"
#include "sweep/parallel_run.h"
#include "sweep/sweep_rows.h"
#include "text/escape.h"

namespace app {
namespace {

// Claims the feed tables read, then the tables and the chart, before any work: a name that gives one file
// two roles is a command-line error.
void claimTables(files::OutputFiles& files, const pipeline::DesignRequest& request) {
  const pipeline::Outputs& o = request.outputs;
  try {
    claimFeedTables(files, request);
    files.claim(fileOf("--csv"), o.csv, files::Content::Text);
    files.claim(fileOf("--json"), o.json, files::Content::Text);
    files.claim(fileOf("--svg"), o.svg, files::Content::Text);
    files.claim(fileOf("--report"), o.report, files::Content::Text);
  } catch (const files::OutputRefusal& refusal) {
    throw Refused(refusal.what());
  }
}

std::vector<sweep::Axis> readAxes(const std::vector<std::string>& texts) {
  std::vector<sweep::Axis> axes;
  for (const auto& text : texts) {
    std::string error;
    auto axis = sweep::readAxis(text, error);
    if (!axis) throw Refused("--vary", error + ", got " + text::quoted(text));
    axes.push_back(std::move(*axis));
  }
  if (const auto problem = sweep::checkAxes(axes, sweep::MAX_PARAMETERS)) {
    throw Refused("--vary", *problem);
  }
  return axes;
}

void checkOptions(const pipeline::DesignRequest& request, const SweepOptions& s,
                  const std::vector<sweep::Axis>& axes) {
  std::vector<ParameterValues> values;
  for (const auto& axis : axes) values.push_back({axis.parameter, axis.values});
  checkParameters(request, s.run, values, "--vary");
  const pipeline::Outputs& o = request.outputs;
  if (!o.svg.empty() && s.plot.empty()) throw Refused::required("--plot (with --svg)");
  if (!o.report.empty() && s.plot.empty()) throw Refused::required("--plot (with --report)");
  if (o.svg == "-") throw Refused("--svg", "a file name (not -) is expected");
}

// The column --plot names, or -1 without it.
int plottedColumn(const sweep::TableLayout& layout, const std::string& plot) {
  if (plot.empty()) return -1;
  const int plotted = sweep::columnIndex(layout.figures, plot);
  if (plotted >= 0) return plotted;
  std::string names;
  for (const auto& column : layout.figures) names += (names.empty() ? "" : ", ") + column.header();
  throw Refused("--plot", "a column of the table (" + names + ") is expected, got " + text::quoted(plot));
}

// Runs the grid and writes every file through `files`. The tables grow row by
// row; an interrupt completes them with the rows finished so far, marks the
// JSON incomplete and leaves the chart unwritten.
int sweepAndWrite(pipeline::DesignRequest request, const SweepOptions& s, files::OutputFiles& files) {
  const auto axes = readAxes(s.vary);
  checkOptions(request, s, axes);
  const pipeline::Outputs& o = request.outputs;
  claimTables(files, request);
  readFeedTables(request);
  const double thetaStep = *request.patternStepDeg;

  std::vector<sweep::Parameter> parameters;
  for (const auto& axis : axes) parameters.push_back(axis.parameter);
  pipeline::DesignRequest rows = request;
  rows.analysis.wantField = false;
  if (!s.run.patterns) rows.patternStepDeg.reset();
  // A point's analysis looks at the stop request too, so a long point ends soon.
  rows.analysis.stopRequested = [&files] { return files.stopSignal() != 0; };
  const sweep::Grid grid(axes);
  const sweep::DesignEvaluator evaluator(rows, parameters);
  std::vector<double> firstValues(parameters.size());
  grid.valuesAt(0, firstValues);
  const sweep::DesignCase firstCase = evaluator.caseAt(firstValues);
  sweep::TableLayout layout;
  for (const auto p : parameters) layout.parameters.push_back(sweep::columnName(p, request.unit));
  layout.feeds = pipeline::hasFeeds(firstCase);
  layout.figures = sweep::designColumns(firstCase, request.unit);

  sweep::Keep keep;
  keep.plotted = plottedColumn(layout, s.plot);
  keep.higherIsBest = s.best.empty() ? keep.plotted >= 0 && sweep::higherIsBetter(layout.figures[keep.plotted])
                                     : s.best == "max";
  keep.csv = !o.csv.empty();
  keep.json = !o.json.empty();
  keep.chart = !o.svg.empty() || !o.report.empty();
  keep.reportRows = !o.report.empty();
  files.finishOutputsOnStop();
  std::ostream* csv = keep.csv ? &files.stream(fileOf("--csv")) : nullptr;
  std::ostream* json = keep.json ? &files.stream(fileOf("--json")) : nullptr;
  sweep::SweepRows collected(grid, layout, firstCase.analysis.feeds.size(), keep);
  const auto flush = [&] {
    if (csv) *csv << collected.takeCsv();
    if (json) *json << collected.takeJson();
  };

  ProgressLine progress(s.run.quiet);
  sweep::RunControl control;
  control.jobs = sweep::jobsFor(s.run.jobs);
  control.stopRequested = [&files] { return files.stopSignal() != 0; };
  control.progress = [&](std::size_t done, std::size_t total, double seconds) { progress.show(done, total, seconds); };
  const auto outcome = sweep::runPoints(
      grid.size(), parameters.size(), [&](std::size_t i, std::span<double> v) { grid.valuesAt(i, v); }, evaluator,
      control, [&](std::size_t index, std::span<const double> values, const std::vector<sweep::Row>& pointRows) {
        collected.add(index, values, pointRows);
        if (collected.blockReady()) flush();
      });
  progress.finish();

  collected.finishJson(outcome.done, !outcome.stopped);
  flush();
  if (outcome.stopped) {
    files.commit();
    return stoppedBySignal("after " + std::to_string(outcome.done) + " of " + std::to_string(grid.size()) +
                           " points; the tables hold the rows finished so far");
  }
  const std::string counts = std::to_string(grid.size()) + " points, " + std::to_string(collected.rows()) +
                             " rows, " + std::to_string(collected.failed()) + " without a lens";
  if (keep.chart) {
    sweep::SweepPage page{&request, parameters, &layout, counts, collected.chart(parameters, request.unit),
                          collected.takeReportTable(), collected.best(), collected.bestText(), thetaStep,
                          std::string("lensdesign ") + LENS_VERSION};
    if (!o.svg.empty()) {
      const std::string svg = sweep::sweepChartSvg(page.chart);
      files.write(fileOf("--svg"), [&](std::ostream& out) { out << svg; });
    }
    if (!o.report.empty()) {
      const std::string report = sweep::sweepReportPage(page);
      if (files.stopSignal() != 0) {
        files.commit();
        return stoppedBySignal("after every point; the tables hold every row, the report was not written");
      }
      files.write(fileOf("--report"), [&](std::ostream& out) { out << report; });
    }
  }
  std::ostream& summary = files.summary();
  summary << "Sweep: " << counts << '\n';
  if (collected.best()) summary << "  " << collected.bestText() << '\n';
  files.commit();
  return files::EXIT_DONE;
}

}  // namespace

int runSweep(const pipeline::DesignRequest& request, const SweepOptions& options) {
  return runWithOutputFiles([&](files::OutputFiles& files) { return sweepAndWrite(request, options, files); });
}

}  // namespace app
