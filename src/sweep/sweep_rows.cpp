/*
 * Collects a sweep's rows as they arrive. Each row is counted and, as Keep asks, appended to the
 * CSV and JSON text, stored among the report's first rows, added to its chart curve and compared
 * with the best row so far on the plotted column. The caller drains the text with takeCsv and
 * takeJson whenever blockReady, calls finishJson once after the last row, then takes the chart and
 * the table. sweepReportPage runs the design again at the best point to show it beside the sweep's
 * chart and table.
 */
#include "sweep/sweep_rows.h"

#include <algorithm>
#include <cmath>

#include <fmt/printf.h>

#include "chart/chart.h"
#include "lens/lens_writers.h"
#include "pipeline/design_report.h"
#include "pipeline/design_run.h"

namespace sweep {
namespace {

// Whole rows reach the files in blocks of about this many bytes.
constexpr std::size_t BLOCK_BYTES = 1u << 16;

// A figure as the report's table shows it: dB to 0.01, others to six digits.
std::string cellText(double value, const Column& column) {
  const bool decibels = column.unit == "db" || column.unit == "dbi";
  // 24.1 in dB shows as 24.10; 0.0123456789 in another unit shows as 0.0123457.
  return decibels ? fmt::sprintf("%.2f", value) : fmt::sprintf("%.6g", value);
}

// A curve's label: the values of the parameters after the first, and the feed.
std::string curveLabel(const TableLayout& layout, std::span<const double> values, std::size_t feed,
                       std::size_t feeds) {
  std::string label;
  // Starts at 1 because the first parameter is the x axis, so a one-parameter sweep with one feed
  // gets an empty label.
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (!label.empty()) label += ", ";
    label += layout.parameters[i] + " = " + shortest(values[i]);
  }
  // Feeds here count from 0, so f = 0 is labelled feed 1, matching curveOf.
  if (feeds > 1) label += (label.empty() ? "" : ", ") + std::string("feed ") + std::to_string(feed + 1);
  return label;
}

// The report's columns beyond the varied values: the plotted figure and a few
// that matter to every design, keyed by their place in the sweep's JSON.
std::vector<int> reportFigures(const TableLayout& layout, int plotted) {
  // The plotted column comes first; each named figure follows once, skipped when the layout lacks
  // it or it is the plotted one.
  std::vector<int> figures{plotted};
  for (const char* key : {"center_thickness", "edge_thickness", "f_over_d", "mass", "total", "gain"}) {
    const int column = columnIndex(layout.figures, key);
    if (column >= 0 && column != plotted) figures.push_back(column);
  }
  return figures;
}

}  // namespace

// Prepares what keep asks for: the CSV and JSON openings, one labelled curve per combination of
// the later parameters and per feed, and the report's headers. feeds_ is at least 1, so rows
// without a feed column still get one curve per combination.
SweepRows::SweepRows(const Grid& grid, const TableLayout& layout, std::size_t feeds, Keep keep)
    : layout_(layout), keep_(keep), firstAxis_(grid.axes().front().values.size()), feeds_(std::max<std::size_t>(feeds, 1)) {
  if (keep_.csv) csv_ = csvHeader(layout);
  if (keep_.json) json_ = jsonHead(layout);
  if (keep_.chart) {
    // curveOf maps a point to index / firstAxis_, so indices c * firstAxis_ to (c + 1) *
    // firstAxis_ - 1 share combination c; 15 points with 5 on the first axis give 3 combinations.
    const std::size_t combinations = grid.size() / firstAxis_;
    curves_.resize(combinations * feeds_);
    std::vector<double> values(grid.axes().size());
    for (std::size_t c = 0; c < combinations; ++c) {
      grid.valuesAt(c * firstAxis_, values);
      for (std::size_t f = 0; f < feeds_; ++f) curves_[c * feeds_ + f].label = curveLabel(layout, values, f, feeds);
    }
  }
  if (keep_.reportRows) {
    reportFigures_ = reportFigures(layout, keep_.plotted);
    table_.headers = layout.parameters;
    if (layout.feeds) table_.headers.push_back("feed");
    table_.headers.push_back("status");
    for (const int column : reportFigures_) table_.headers.push_back(layout.figures[column].header());
  }
}

std::size_t SweepRows::curveOf(std::size_t index, std::size_t feed) const {
  // Feed 0 (no feed column) and feed 1 both take the combination's first curve; with firstAxis_ 5
  // and feeds_ 2, index 7 at feed 2 gives 1 * 2 + 1 = 3.
  return (index / firstAxis_) * feeds_ + (feed == 0 ? 0 : feed - 1);
}

void SweepRows::add(std::size_t index, std::span<const double> values, const std::vector<Row>& rows) {
  // With a feed column the point's rows are numbered 1, 2, ... in order; without one each row gets
  // feed 0.
  for (std::size_t r = 0; r < rows.size(); ++r) addRow(index, values, layout_.feeds ? r + 1 : 0, rows[r]);
}

void SweepRows::addRow(std::size_t index, std::span<const double> values, std::size_t feed, const Row& row) {
  ++rows_;
  if (!row.ok()) ++failed_;
  if (keep_.csv) appendCsvRow(csv_, values, feed, row);
  if (keep_.json) appendJsonRow(json_, layout_, values, feed, row, firstJsonRow_);
  // Cleared after every row, kept or not, so only the very first row goes without a leading comma.
  firstJsonRow_ = false;
  if (keep_.reportRows) addReportRow(values, feed, row);
  // Without a plotted column nothing is charted or ranked.
  if (keep_.plotted < 0) return;
  const auto plotted = static_cast<std::size_t>(keep_.plotted);
  const double y = row.figures[plotted];
  if (keep_.chart) {
    Curve& curve = curves_[curveOf(index, feed)];
    curve.x.push_back(values[0]);
    curve.y.push_back(y);
  }
  // Strictly above (or below) only: a tie keeps the earlier row, and a NaN compares false.
  const bool better = best_ && (keep_.higherIsBest ? y > best_->row.figures[plotted] : y < best_->row.figures[plotted]);
  // A non-finite figure never becomes best; the first finite one always does.
  if (!std::isfinite(y) || (best_ && !better)) return;
  best_ = BestRow{layout_.figures[plotted].header(), {values.begin(), values.end()}, feed, row};
  // The row just added is the best so far: marked if shown, and no row
  // shown is the best any more if not.
  if (keep_.reportRows) {
    // addReportRow has already counted this row, so its place is totalRows - 1; the 201st row
    // gives 201, above REPORT_ROWS, so nothing is marked.
    table_.best = table_.totalRows <= REPORT_ROWS ? std::optional<std::size_t>(table_.totalRows - 1) : std::nullopt;
  }
}

void SweepRows::addReportRow(std::span<const double> values, std::size_t feed, const Row& row) {
  // Every row is counted, stored or not, so totalRows stays the full count once the first
  // REPORT_ROWS are held.
  const std::size_t index = table_.totalRows++;
  if (index >= REPORT_ROWS) return;
  const std::string at = "/rows/" + std::to_string(index) + "/";
  std::vector<std::string> cells, keys;
  for (std::size_t i = 0; i < values.size(); ++i) {
    cells.push_back(shortest(values[i]));
    keys.push_back(at + layout_.parameters[i]);
  }
  if (layout_.feeds) {
    cells.push_back(std::to_string(feed));
    keys.push_back(at + "feed");
  }
  cells.push_back(row.status);
  // The status cell alone gets an empty key; the others point into the JSON as /rows/index/name.
  keys.emplace_back();
  for (const int column : reportFigures_) {
    const double value = row.figures[static_cast<std::size_t>(column)];
    const bool shown = std::isfinite(value);
    cells.push_back(shown ? cellText(value, layout_.figures[column]) : "");
    // A missing figure leaves both its cell and its key empty.
    keys.push_back(shown ? at + layout_.figures[column].header() : "");
  }
  table_.cells.push_back(std::move(cells));
  table_.keys.push_back(std::move(keys));
}

// The CSV and JSON buffers count together against BLOCK_BYTES, and each append adds a whole row,
// so a drained block never splits one.
bool SweepRows::blockReady() const { return csv_.size() + json_.size() >= BLOCK_BYTES; }

// Hands the buffer over and leaves it empty, so no row is written twice.
std::string SweepRows::takeCsv() { return std::exchange(csv_, std::string()); }
std::string SweepRows::takeJson() { return std::exchange(json_, std::string()); }

void SweepRows::finishJson(std::size_t points, bool complete) {
  // Call after the last add; the tail goes into the buffer, so one more takeJson collects it.
  if (keep_.json) json_ += jsonTail(layout_, points, complete, best_);
}

std::string SweepRows::bestText() const {
  if (!best_) return {};
  return "Best " + best_->column + ": " + shortest(best_->row.figures[static_cast<std::size_t>(keep_.plotted)]) +
         " at " + describePoint(layout_, best_->values, best_->feed);
}

// Needs a plotted column, since keep_.plotted indexes the figures unchecked; the curves are moved
// out, so take the chart once, after the last add.
SweepChart SweepRows::chart(const std::vector<Parameter>& parameters, const std::string& lengthUnit) {
  SweepChart description;
  const auto& column = layout_.figures[static_cast<std::size_t>(keep_.plotted)];
  // parameters[0] must be the grid's first axis, the one every curve runs along.
  const auto& first = infoOf(parameters[0]);
  description.title = column.key + " against " + std::string(first.name);
  description.xLabel = first.name;
  description.xUnit = unitOf(parameters[0], lengthUnit);
  description.yLabel = column.key;
  description.yUnit = column.unit;
  description.curves = std::move(curves_);
  // The marker sits at the best row's first value and its plotted figure.
  if (best_) description.best = std::make_pair(best_->values[0], best_->row.figures[keep_.plotted]);
  return description;
}

// Feed 0 means no feed column and adds nothing; {2.56, 10} at feed 2 gives "eps = 2.56, radius =
// 10, feed 2".
std::string describePoint(const TableLayout& layout, std::span<const double> values, std::size_t feed) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    text += layout.parameters[i] + " = " + shortest(values[i]);
  }
  if (feed > 0) text += ", feed " + std::to_string(feed);
  return text;
}

pipeline::DesignRequest bestRequest(pipeline::DesignRequest request, const std::vector<Parameter>& parameters,
                                    const BestRow& best, double thetaStepDeg) {
  // Only the varied parameters change, in order; every other option of the sweep's request stays.
  for (std::size_t i = 0; i < parameters.size(); ++i) apply(parameters[i], best.values[i], request);
  // No outputs and no recorded command for the run again; the far field is asked for at the cuts'
  // step for the report's patterns.
  request.outputs = {};
  request.given.command.clear();
  request.analysis.wantField = true;
  request.patternStepDeg = thetaStepDeg;
  return request;
}

namespace {

// The design at the best point, as `design --report` shows a design; none
// where it has no lens or no analysis.
std::optional<report::DesignReport> bestDesign(const SweepPage& page) {
  const pipeline::DesignRequest request = bestRequest(*page.request, page.parameters, *page.best, page.thetaStepDeg);
  const pipeline::DesignRun run = pipeline::run(request);
  // A sampling, incomplete or unanalysed run has nothing to show, so the page goes without a
  // design.
  if (run.sampling || !run.complete() || !run.analysed()) return std::nullopt;
  const std::string section = lens::svgSection(*run.design, pipeline::rayStepOf(request, *run.design), request.unit);
  return pipeline::designReport(request, run, section, page.generator);
}

std::vector<report::WrittenFile> sweepFiles(const pipeline::Outputs& o) {
  std::vector<report::WrittenFile> files;
  // Each output path is paired with its role for the page's list of files.
  const std::pair<const std::string*, const char*> roles[] = {
      {&o.csv, "the rows (CSV)"}, {&o.json, "the rows (JSON)"}, {&o.svg, "the chart (SVG)"}};
  for (const auto& [path, role] : roles) {
    // Empty paths and "-" are left out, and every file is left out when the report's own path is
    // "-".
    if (!path->empty() && *path != "-" && o.report != "-") files.push_back(pipeline::writtenFile(*path, o.report, role));
  }
  return files;
}

}  // namespace

// Assembles the page from what the sweep gathered: the chart redrawn at 800 by 420 with an id, the
// table, the files, and only with a best row the best text, point and design.
std::string sweepReportPage(const SweepPage& s) {
  report::SweepReport page;
  page.title = "Lens sweep report";
  page.request = pipeline::optionsAsGiven(s.request->given);
  page.command = pipeline::commandLine(s.request->given);
  page.summary = {s.counts};
  chart::Chart chart = sweepChart(s.chart);
  chart.id = "sweep-chart";
  page.chartSvg = chart::svg(chart, 800.0, 420.0);
  page.chartCaption = s.chart.title + ", one curve per value of the other parameters and per feed; "
                      "the best point ringed.";
  page.table = s.table;
  page.files = sweepFiles(s.request->outputs);
  page.generator = s.generator;
  if (!s.best) return report::sweepPage(page);
  page.bestText = s.bestText;
  for (std::size_t i = 0; i < s.parameters.size(); ++i) {
    // One entry per varied parameter, named as in the table, then the feed when there is one.
    page.bestPoint.push_back({s.layout->parameters[i], shortest(s.best->values[i])});
  }
  if (s.best->feed > 0) page.bestPoint.push_back({"feed", std::to_string(s.best->feed)});
  page.best = bestDesign(s);
  return report::sweepPage(page);
}

}  // namespace sweep
