// The `sweep` subcommand: every option of `design`, one to three --vary
// parameters, and the rows of every point of their grid as CSV and JSON, with
// a chart of one column. Points run on every core; rows come out in grid
// order. An interrupt completes the tables with the rows finished so far.
#include "app/sweep_command.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <csignal>
#include <unistd.h>

#include "app/design_options.h"
#include "app/exit_status.h"
#include "app/parameter_options.h"
#include "records/stop_signals.h"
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

// An output written to a temporary file beside it and renamed into place
// when whole; "-" is standard output. (Stands in for the file layer's writer.)
class StreamedOutput {
 public:
  StreamedOutput() = default;
  StreamedOutput(const StreamedOutput&) = delete;
  ~StreamedOutput() { discard(); }

  bool open(const std::string& path) {
    path_ = path;
    if (path == "-") {
      file_ = stdout;
      return true;
    }
    temporary_ = path + ".partial-" + std::to_string(::getpid());
    file_ = std::fopen(temporary_.c_str(), "wb");
    return file_ != nullptr;
  }
  bool active() const { return file_ != nullptr; }
  bool write(const std::string& bytes) {
    if (!file_ || bytes.empty()) return true;
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  }
  bool commit() {
    if (!file_) return true;
    if (file_ == stdout) {
      file_ = nullptr;
      return std::fflush(stdout) == 0;
    }
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
      const int error = errno;
      std::remove(temporary_.c_str());
      errno = error;
      return false;
    }
    temporary_.clear();
    return true;
  }
  void discard() {
    if (file_ && file_ != stdout) {
      std::fclose(file_);
      std::remove(temporary_.c_str());
    }
    file_ = nullptr;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_, temporary_;
  std::FILE* file_ = nullptr;
};

int ioError(const std::string& path) {
  const int error = errno;
  std::cout.flush();
  std::cerr << "lensdesign: input/output error: cannot write '" << path << "': " << std::strerror(error)
            << '\n';
  return EXIT_IO_ERROR;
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

void checkFileRoles(const std::vector<std::pair<const char*, std::string>>& files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (!files[i].second.empty() && files[i].second == files[j].second) {
        throw CLI::ValidationError(files[i].first,
                                   std::string("a file other than that of ") + files[j].first + " is expected");
      }
    }
  }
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

int runSweep(const CLI::App& command, const DesignOptions& o, const RadiationOptions& r, const SweepOptions& s) {
  const auto axes = readAxes(s.vary);
  std::vector<sweep::Parameter> parameters;
  std::vector<ParameterValues> values;
  for (const auto& axis : axes) {
    parameters.push_back(axis.parameter);
    values.push_back({axis.parameter, axis.values});
  }
  checkParameters(command, o, r, s.run, values, "--vary");
  if (!o.svg.empty() && s.plot.empty()) throw CLI::RequiredError("--plot (with --svg)");
  checkFileRoles({{"--csv", o.csv}, {"--json", r.json}, {"--svg", o.svg}});
  if (o.svg == "-") throw CLI::ValidationError("--svg", "a file name (not -) is expected");

  std::string readError;
  sweep::DesignCase base = designCaseOf(o, r, s.run, readError);
  if (!readError.empty()) {
    std::cerr << "lensdesign: " << readError << '\n';
    return EXIT_IO_ERROR;
  }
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

  StreamedOutput csv, json;
  if (!o.csv.empty() && !csv.open(o.csv)) return ioError(o.csv);
  if (!r.json.empty() && !json.open(r.json)) return ioError(r.json);
  std::string csvBuffer = csv.active() ? sweep::csvHeader(layout) : std::string();
  std::string jsonBuffer = json.active() ? sweep::jsonHead(layout) : std::string();
  bool firstJsonRow = true, writeFailed = false;
  const auto flush = [&](bool always) {
    if (!always && csvBuffer.size() + jsonBuffer.size() < (1u << 16)) return;
    if (!csv.write(csvBuffer) || !json.write(jsonBuffer)) writeFailed = true;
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
      if (csv.active()) sweep::appendCsvRow(csvBuffer, values, feed, row);
      if (json.active()) sweep::appendJsonRow(jsonBuffer, layout, values, feed, row, firstJsonRow);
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

  records::installStopSignals();
  ProgressLine progress(s.run.quiet);
  sweep::RunControl control;
  control.jobs = sweep::jobsFor(s.run.jobs);
  control.stopRequested = [] { return records::pendingStopSignal() != 0; };
  control.progress = [&](std::size_t done, std::size_t total, double seconds) {
    progress.show(done, total, seconds);
  };
  const auto outcome = sweep::runPoints(
      grid.size(), parameters.size(), [&](std::size_t i, std::span<double> v) { grid.valuesAt(i, v); },
      evaluator, control, consume);
  progress.finish();

  if (json.active()) jsonBuffer += sweep::jsonTail(layout, outcome.done, !outcome.stopped, best);
  flush(true);
  if (writeFailed) return ioError(!csv.active() ? r.json : o.csv);
  if (!csv.commit()) return ioError(o.csv);
  if (!json.commit()) return ioError(r.json);

  std::ostream& summary = (o.csv == "-" || r.json == "-") ? std::cerr : std::cout;
  if (outcome.stopped) {
    return stoppedBySignal("after " + std::to_string(outcome.done) + " of " + std::to_string(grid.size()) +
                           " points; the tables hold the rows finished so far");
  }
  if (chart) {
    sweep::SweepChart description;
    const auto& column = layout.figures[plotted];
    const auto& first = sweep::infoOf(parameters[0]);
    description.title = column.key + " against " + std::string(first.name);
    description.xLabel = first.name;
    description.xUnit = sweep::unitOf(parameters[0], o.unit);
    description.yLabel = column.key;
    description.yUnit = column.unit;
    description.curves = chart->take();
    if (best) description.best = std::make_pair(best->values[0], best->row.figures[plotted]);
    StreamedOutput svg;
    if (!svg.open(o.svg) || !svg.write(sweep::sweepChartSvg(description)) || !svg.commit()) return ioError(o.svg);
  }
  summary << "Sweep: " << grid.size() << " points, " << rows << " rows, " << failed << " without a lens\n";
  if (best) {
    summary << "  Best " << best->column << ": " << sweep::shortest(best->row.figures[plotted]) << " at "
            << describePoint(layout, best->values, best->feed) << '\n';
  }
  return EXIT_DONE;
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
