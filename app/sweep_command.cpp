// The `sweep` subcommand: every option of `design`, one to three --vary
// parameters, and the rows of every point of their grid as CSV and JSON, with
// a chart of one column. Points run on every core; rows come out in grid
// order. An interrupt completes the tables with the rows finished so far.
#include "app/sweep_command.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/design_command.h"
#include "app/design_options.h"
#include "app/design_report.h"
#include "app/output_run.h"
#include "app/parameter_options.h"
#include "files/exit_status.h"
#include "files/output_files.h"
#include "report/report_page.h"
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
void claimOutputs(files::OutputFiles& files, const DesignOptions& o, const RadiationOptions& r) {
  try {
    files.claim(fileOf("--csv"), o.csv, files::Content::Text);
    files.claim(fileOf("--json"), r.json, files::Content::Text);
    files.claim(fileOf("--svg"), o.svg, files::Content::Text);
    files.claim(fileOf("--report"), o.report, files::Content::Text);
  } catch (const files::OutputRefusal& refusal) {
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
sweep::SweepChart chartOf(const DesignOptions& o, const std::vector<sweep::Parameter>& parameters,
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
  return description;
}

// The report shows the first rows; the CSV and JSON hold them all.
constexpr std::size_t REPORT_ROWS = 200;

// A figure as the report's table shows it: dB to 0.01, others to six digits.
std::string cellText(double value, const sweep::Column& column) {
  char text[64];
  const bool decibels = column.unit == "db" || column.unit == "dbi";
  std::snprintf(text, sizeof text, decibels ? "%.2f" : "%.6g", value);
  return text;
}

// The report's table as the rows come: the varied values, the feed, the
// status, the plotted figure and a few that matter to every design (the
// thicknesses, F/D, mass, total budget, gain), keyed by their place in the
// sweep's JSON.
class ReportRows {
 public:
  ReportRows(const sweep::TableLayout& layout, int plotted) : layout_(layout) {
    figures_.push_back(plotted);
    for (const char* key : {"center_thickness", "edge_thickness", "f_over_d", "mass", "total", "gain"}) {
      const int column = sweep::columnIndex(layout.figures, key);
      if (column >= 0 && column != plotted) figures_.push_back(column);
    }
    table_.headers = layout.parameters;
    if (layout.feeds) table_.headers.push_back("feed");
    table_.headers.push_back("status");
    for (const int column : figures_) table_.headers.push_back(layout.figures[column].header());
  }

  void add(std::span<const double> values, std::size_t feed, const sweep::Row& row) {
    const std::size_t index = table_.totalRows++;
    if (index >= REPORT_ROWS) return;
    const std::string at = "/rows/" + std::to_string(index) + "/";
    std::vector<std::string> cells, keys;
    for (std::size_t i = 0; i < values.size(); ++i) {
      cells.push_back(sweep::shortest(values[i]));
      keys.push_back(at + layout_.parameters[i]);
    }
    if (layout_.feeds) {
      cells.push_back(std::to_string(feed));
      keys.push_back(at + "feed");
    }
    cells.push_back(row.status);
    keys.emplace_back();
    for (const int column : figures_) {
      const double value = row.figures[static_cast<std::size_t>(column)];
      const bool shown = std::isfinite(value);
      cells.push_back(shown ? cellText(value, layout_.figures[column]) : "");
      keys.push_back(shown ? at + layout_.figures[column].header() : "");
    }
    table_.cells.push_back(std::move(cells));
    table_.keys.push_back(std::move(keys));
  }

  // The row just added is the best so far: marked if shown, and no row
  // shown is the best any more if not.
  void markLastBest() {
    table_.best = table_.totalRows <= REPORT_ROWS ? std::optional<std::size_t>(table_.totalRows - 1) : std::nullopt;
  }

  report::SweepTable take() { return std::move(table_); }

 private:
  const sweep::TableLayout& layout_;
  std::vector<int> figures_;
  report::SweepTable table_;
};

// The files of the run the report links, by their paths beside it.
std::vector<report::WrittenFile> filesOfSweep(const DesignOptions& o, const RadiationOptions& r) {
  std::vector<report::WrittenFile> files;
  const std::pair<const std::string*, const char*> roles[] = {
      {&o.csv, "the rows (CSV)"}, {&r.json, "the rows (JSON)"}, {&o.svg, "the chart (SVG)"}};
  for (const auto& [path, role] : roles) {
    if (!path->empty() && *path != "-" && o.report != "-") files.push_back(writtenFile(*path, o.report, role));
  }
  return files;
}

struct SweepResults {
  std::string summary;
  sweep::SweepChart chart;
  report::SweepTable table;
  const std::optional<sweep::BestRow>& best;
  std::string bestText;
};

// The report page: the sweep as asked, its chart and rows, and the design at
// its best point, which the options are set to (every digit kept).
std::string sweepReport(CLI::App& command, DesignOptions& o, RadiationOptions& r,
                        const std::vector<sweep::Parameter>& parameters, const sweep::TableLayout& layout,
                        SweepResults results) {
  report::SweepReport page;
  page.title = "Lens sweep report";
  page.request = optionsAsGiven(command);
  page.command = commandLine(command, page.request);
  page.summary = {results.summary};
  chart::Chart chart = sweep::sweepChart(results.chart);
  chart.id = "sweep-chart";
  page.chartSvg = chart::svg(chart, 800.0, 420.0);
  page.chartCaption = results.chart.title + ", one curve per value of the other parameters and per feed; "
                      "the best point ringed.";
  page.table = std::move(results.table);
  page.files = filesOfSweep(o, r);
  page.generator = std::string("lensdesign ") + LENS_VERSION;
  if (!results.best) return report::sweepPage(page);
  page.bestText = results.bestText;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    page.bestPoint.push_back({layout.parameters[i], sweep::shortest(results.best->values[i])});
    setParameterOption(command, o, r, parameters[i], results.best->values[i]);
  }
  if (results.best->feed > 0) page.bestPoint.push_back({"feed", std::to_string(results.best->feed)});
  page.best = designReportOf(o, r);
  return report::sweepPage(page);
}

// Runs the grid and writes every file through `files`. The tables grow row by
// row; an interrupt completes them with the rows finished so far, marks the
// JSON incomplete and leaves the chart unwritten.
int sweepAndWrite(CLI::App& command, DesignOptions& o, RadiationOptions& r, const SweepOptions& s,
                  files::OutputFiles& files) {
  const auto axes = readAxes(s.vary);
  std::vector<sweep::Parameter> parameters;
  std::vector<ParameterValues> values;
  for (const auto& axis : axes) {
    parameters.push_back(axis.parameter);
    values.push_back({axis.parameter, axis.values});
  }
  checkParameters(command, o, r, s.run, values, "--vary");
  if (!o.svg.empty() && s.plot.empty()) throw CLI::RequiredError("--plot (with --svg)");
  if (!o.report.empty() && s.plot.empty()) throw CLI::RequiredError("--plot (with --report)");
  if (o.svg == "-") throw CLI::ValidationError("--svg", "a file name (not -) is expected");
  claimOutputs(files, o, r);

  std::string readError;
  sweep::DesignCase base = designCaseOf(o, r, s.run, readError);
  if (!readError.empty()) throw files::StopRun(files::EXIT_IO_ERROR, readError);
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
  if (!o.svg.empty() || !o.report.empty()) chart.emplace(grid, firstCase.analysis.feeds.size(), layout);
  std::optional<ReportRows> reportRows;
  if (!o.report.empty()) reportRows.emplace(layout, plotted);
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
      if (reportRows) reportRows->add(values, feed, row);
      firstJsonRow = false;
      if (plotted < 0) continue;
      const double y = row.figures[static_cast<std::size_t>(plotted)];
      if (chart) chart->add(index, feed, values[0], y);
      if (std::isfinite(y) && (!best || (higher ? y > best->row.figures[plotted] : y < best->row.figures[plotted]))) {
        best = sweep::BestRow{layout.figures[plotted].header(), {values.begin(), values.end()}, feed, row};
        if (reportRows) reportRows->markLastBest();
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
  const std::string counts = std::to_string(grid.size()) + " points, " + std::to_string(rows) + " rows, " +
                             std::to_string(failed) + " without a lens";
  const std::string bestText = best ? "Best " + best->column + ": " + sweep::shortest(best->row.figures[plotted]) +
                                          " at " + describePoint(layout, best->values, best->feed)
                                    : std::string();
  if (chart) {
    const sweep::SweepChart description = chartOf(o, parameters, layout, plotted, *chart, best);
    if (!o.svg.empty()) {
      const std::string svg = sweep::sweepChartSvg(description);
      files.write(fileOf("--svg"), [&](std::ostream& out) { out << svg; });
    }
    if (reportRows) {
      const std::string page =
          sweepReport(command, o, r, parameters, layout, {counts, description, reportRows->take(), best, bestText});
      if (files.stopSignal() != 0) {
        files.commit();
        return stoppedBySignal("after every point; the tables hold every row, the report was not written");
      }
      files.write(fileOf("--report"), [&](std::ostream& out) { out << page; });
    }
  }
  std::ostream& summary = files.summary();
  summary << "Sweep: " << counts << '\n';
  if (best) summary << "  " << bestText << '\n';
  files.commit();
  return files::EXIT_DONE;
}

// Every file whole or untouched (or, after an interrupt, whole rows): a
// failure leaves them as they were, with one line saying what happened.
int runSweep(CLI::App& command, DesignOptions& o, RadiationOptions& r, const SweepOptions& s) {
  return runWithOutputFiles([&](files::OutputFiles& files) { return sweepAndWrite(command, o, r, s, files); });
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
  command->get_option("--report")->description(
      "Write the sweep's chart and rows and the design at its best point as one HTML page (needs --plot)");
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
