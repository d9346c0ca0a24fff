// The `sweep` subcommand: every option of `design`, one to three --vary
// parameters, and the rows of every point of their grid as CSV and JSON, with
// a chart of one column. Points run on every core; rows come out in grid
// order. An interrupt completes the tables with the rows finished so far.
#include "app/sweep_command.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/design_options.h"
#include "app/exit_status.h"
#include "app/output_run.h"
#include "app/parameter_options.h"
#include "records/output_files.h"
#include "sweep/design_evaluator.h"
#include "sweep/grid.h"
#include "sweep/parallel_run.h"
#include "sweep/sweep_chart.h"
#include "sweep/table_writers.h"

namespace app {
namespace {

struct SweepOptions {
  std::vector<std::string> vary;
  std::string plot, best;
  RunOptions run;
};

// Claims the tables and the chart before any work: a name that gives one file
// two roles is a command-line error.
void claimOutputs(records::OutputFiles& files, const DesignOptions& o, const RadiationOptions& r) {
  try {
    files.claim(fileOf("--csv"), o.csv, records::Content::Text);
    files.claim(fileOf("--json"), r.json, records::Content::Text);
    files.claim(fileOf("--svg"), o.svg, records::Content::Text);
  } catch (const records::OutputRefusal& refusal) {
    throw CLI::ValidationError(refusal.what());
  }
}

std::vector<sweep::Axis> readAxes(const std::vector<std::string>& texts) {
  std::vector<sweep::Axis> axes;
  for (const auto& text : texts) {
    std::string error;
    auto axis = sweep::readAxis(text, error);
    if (!axis) throw CLI::ValidationError("--vary", error + ", got '" + text + "'");
    axes.push_back(std::move(*axis));
  }
  if (const auto problem = sweep::checkAxes(axes, sweep::MAX_PARAMETERS)) {
    throw CLI::ValidationError("--vary", *problem);
  }
  return axes;
}

std::string describePoint(const sweep::TableLayout& layout, std::span<const double> values, std::size_t feed) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    text += layout.parameters[i] + " = " + sweep::shortest(values[i]);
  }
  if (feed > 0) text += ", feed " + std::to_string(feed);
  return text;
}

// The chart's curves: one per combination of the parameters after the first
// and per feed, collected as the rows come.
class ChartCollector {
 public:
  ChartCollector(const sweep::Grid& grid, std::size_t feeds, const sweep::TableLayout& layout)
      : first_(grid.axes().front().values.size()), feeds_(std::max<std::size_t>(feeds, 1)) {
    const std::size_t combinations = grid.size() / first_;
    curves_.resize(combinations * feeds_);
    std::vector<double> values(grid.axes().size());
    for (std::size_t c = 0; c < combinations; ++c) {
      grid.valuesAt(c * first_, values);
      for (std::size_t f = 0; f < feeds_; ++f) {
        std::string label;
        for (std::size_t i = 1; i < values.size(); ++i) {
          if (!label.empty()) label += ", ";
          label += layout.parameters[i] + " = " + sweep::shortest(values[i]);
        }
        if (feeds > 1) label += (label.empty() ? "" : ", ") + std::string("feed ") + std::to_string(f + 1);
        curves_[c * feeds_ + f].label = label;
      }
    }
  }
  void add(std::size_t index, std::size_t feed, double x, double y) {
    auto& curve = curves_[(index / first_) * feeds_ + (feed == 0 ? 0 : feed - 1)];
    curve.x.push_back(x);
    curve.y.push_back(y);
  }
  std::vector<sweep::Curve> take() { return std::move(curves_); }

 private:
  std::size_t first_, feeds_;
  std::vector<sweep::Curve> curves_;
};

// The chart of the --plot column against the first parameter, one curve per
// combination of the others and per feed.
std::string chartOf(const DesignOptions& o, const std::vector<sweep::Parameter>& parameters,
                    const sweep::TableLayout& layout, int plotted, ChartCollector& chart,
                    const std::optional<sweep::BestRow>& best) {
  sweep::SweepChart description;
  const auto& column = layout.figures[plotted];
  const auto& first = sweep::infoOf(parameters[0]);
  description.title = column.key + " against " + std::string(first.name);
  description.xLabel = first.name;
  description.xUnit = sweep::unitOf(parameters[0], o.unit);
  description.yLabel = column.key;
  description.yUnit = column.unit;
  description.curves = chart.take();
  if (best) description.best = std::make_pair(best->values[0], best->row.figures[plotted]);
  return sweep::sweepChartSvg(description);
}

// Runs the grid and writes every file through `files`. The tables grow row by
// row; an interrupt completes them with the rows finished so far, marks the
// JSON incomplete and leaves the chart unwritten.
int sweepAndWrite(const CLI::App& command, const DesignOptions& o, const RadiationOptions& r,
                  const SweepOptions& s, records::OutputFiles& files) {
  if (!o.report.empty()) {
    throw CLI::ValidationError("--report", "a report is written by design and optimize, not by sweep");
  }
  const auto axes = readAxes(s.vary);
  std::vector<sweep::Parameter> parameters;
  std::vector<ParameterValues> values;
  for (const auto& axis : axes) {
    parameters.push_back(axis.parameter);
    values.push_back({axis.parameter, axis.values});
  }
  checkParameters(command, o, r, s.run, values, "--vary");
  if (!o.svg.empty() && s.plot.empty()) throw CLI::RequiredError("--plot (with --svg)");
  if (o.svg == "-") throw CLI::ValidationError("--svg", "a file name (not -) is expected");
  claimOutputs(files, o, r);

  std::string readError;
  sweep::DesignCase base = designCaseOf(o, r, s.run, readError);
  if (!readError.empty()) throw records::StopRun(EXIT_IO_ERROR, readError);
  const sweep::Grid grid(axes);
  const sweep::DesignEvaluator evaluator(std::move(base), parameters);
  std::vector<double> firstValues(parameters.size());
  grid.valuesAt(0, firstValues);
  const sweep::DesignCase firstCase = evaluator.caseAt(firstValues);
  sweep::TableLayout layout;
  for (const auto p : parameters) layout.parameters.push_back(sweep::columnName(p, o.unit));
  layout.feeds = !firstCase.analysis.feeds.empty();
  layout.figures = sweep::designColumns(firstCase, o.unit);

  int plotted = -1;
  if (!s.plot.empty()) {
    plotted = sweep::columnIndex(layout.figures, s.plot);
    if (plotted < 0) {
      std::string names;
      for (const auto& column : layout.figures) names += (names.empty() ? "" : ", ") + column.header();
      throw CLI::ValidationError("--plot", "a column of the table (" + names + ") is expected, got '" + s.plot + "'");
    }
  }
  const bool higher = s.best.empty() ? plotted >= 0 && sweep::higherIsBetter(layout.figures[plotted])
                                     : s.best == "max";

  files.finishOutputsOnStop();
  std::ostream* csv = o.csv.empty() ? nullptr : &files.stream(fileOf("--csv"));
  std::ostream* json = r.json.empty() ? nullptr : &files.stream(fileOf("--json"));
  std::string csvBuffer = csv ? sweep::csvHeader(layout) : std::string();
  std::string jsonBuffer = json ? sweep::jsonHead(layout) : std::string();
  bool firstJsonRow = true;
  // Whole rows only reach the files, in blocks of about 64 KiB.
  const auto flush = [&](bool always) {
    if (!always && csvBuffer.size() + jsonBuffer.size() < (1u << 16)) return;
    if (csv) *csv << csvBuffer;
    if (json) *json << jsonBuffer;
    csvBuffer.clear();
    jsonBuffer.clear();
  };

  std::optional<sweep::BestRow> best;
  std::optional<ChartCollector> chart;
  if (!o.svg.empty()) chart.emplace(grid, firstCase.analysis.feeds.size(), layout);
  std::size_t rows = 0, failed = 0;
  const auto consume = [&](std::size_t index, std::span<const double> values,
                           const std::vector<sweep::Row>& pointRows) {
    for (std::size_t r = 0; r < pointRows.size(); ++r) {
      const sweep::Row& row = pointRows[r];
      const std::size_t feed = layout.feeds ? r + 1 : 0;
      ++rows;
      if (!row.ok()) ++failed;
      if (csv) sweep::appendCsvRow(csvBuffer, values, feed, row);
      if (json) sweep::appendJsonRow(jsonBuffer, layout, values, feed, row, firstJsonRow);
      firstJsonRow = false;
      if (plotted < 0) continue;
      const double y = row.figures[static_cast<std::size_t>(plotted)];
      if (chart) chart->add(index, feed, values[0], y);
      if (std::isfinite(y) && (!best || (higher ? y > best->row.figures[plotted] : y < best->row.figures[plotted]))) {
        best = sweep::BestRow{layout.figures[plotted].header(), {values.begin(), values.end()}, feed, row};
      }
    }
    flush(false);
  };

  ProgressLine progress(s.run.quiet);
  sweep::RunControl control;
  control.jobs = sweep::jobsFor(s.run.jobs);
  control.stopRequested = [&files] { return files.stopSignal() != 0; };
  control.progress = [&](std::size_t done, std::size_t total, double seconds) {
    progress.show(done, total, seconds);
  };
  const auto outcome = sweep::runPoints(
      grid.size(), parameters.size(), [&](std::size_t i, std::span<double> v) { grid.valuesAt(i, v); },
      evaluator, control, consume);
  progress.finish();

  if (json) jsonBuffer += sweep::jsonTail(layout, outcome.done, !outcome.stopped, best);
  flush(true);
  if (outcome.stopped) {
    files.commit();
    return stoppedBySignal("after " + std::to_string(outcome.done) + " of " + std::to_string(grid.size()) +
                           " points; the tables hold the rows finished so far");
  }
  if (chart) {
    const std::string svg = chartOf(o, parameters, layout, plotted, *chart, best);
    files.write(fileOf("--svg"), [&](std::ostream& out) { out << svg; });
  }
  std::ostream& summary = files.summary();
  summary << "Sweep: " << grid.size() << " points, " << rows << " rows, " << failed << " without a lens\n";
  if (best) {
    summary << "  Best " << best->column << ": " << sweep::shortest(best->row.figures[plotted]) << " at "
            << describePoint(layout, best->values, best->feed) << '\n';
  }
  files.commit();
  return EXIT_DONE;
}

// Every file whole or untouched (or, after an interrupt, whole rows): a
// failure leaves them as they were, with one line saying what happened.
int runSweep(const CLI::App& command, const DesignOptions& o, const RadiationOptions& r, const SweepOptions& s) {
  return runWithOutputFiles([&](records::OutputFiles& files) { return sweepAndWrite(command, o, r, s, files); });
}

}  // namespace

void addSweepCommand(CLI::App& cli, int& status) {
  auto* command = cli.add_subcommand("sweep", "Design a lens at every point of a grid of parameters");
  auto options = std::make_shared<DesignOptions>();
  auto radiation = std::make_shared<RadiationOptions>();
  auto sweepOptions = std::make_shared<SweepOptions>();
  addParameterDesignOptions(*command, *options, *radiation, false);
  command->get_option("--json")->description("Write the rows as JSON (- for standard output)");
  command->get_option("--csv")->description("Write the rows as CSV (- for standard output)");
  command->get_option("--svg")->description("Write the chart of the --plot column as SVG");
  // The report describes one design; a sweep refuses it (and does not list it).
  command->get_option("--report")->group("");
  command->add_option("--vary", sweepOptions->vary,
                      "A parameter and its values: NAME=START:STOP:COUNT or NAME=V1,V2,... (1 to 3)")
      ->required()
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->add_option("--plot", sweepOptions->plot, "The column the chart (--svg) shows and the best row is of");
  command->add_option("--best", sweepOptions->best, "The best row has the largest (max) or smallest (min) value")
      ->check(oneOf({"max", "min"}, "max or min"));
  addRunOptions(*command, sweepOptions->run);
  command->callback([&status, command, options, radiation, sweepOptions] {
    status = runSweep(*command, *options, *radiation, *sweepOptions);
  });
}

}  // namespace app
