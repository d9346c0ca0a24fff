// What a sweep does with its rows as they come, in grid order: the CSV and
// JSON tables in blocks of whole rows, the chart's curves, the report's first
// rows, the best row and the counts; and the report page at the end.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pipeline/design_request.h"
#include "report/report_page.h"
#include "sweep/design_case.h"
#include "sweep/grid.h"
#include "sweep/parameters.h"
#include "sweep/sweep_chart.h"
#include "sweep/table_writers.h"

namespace sweep {

// The report shows the first rows; the CSV and JSON hold them all.
inline constexpr std::size_t REPORT_ROWS = 200;

// What the collector keeps: the tables' text, the chart, the report's rows;
// the plotted column (-1: none) and whether its largest value is the best.
struct Keep {
  bool csv = false, json = false, chart = false, reportRows = false;
  int plotted = -1;
  bool higherIsBest = false;
};

class SweepRows {
 public:
  SweepRows(const Grid& grid, const TableLayout& layout, std::size_t feeds, Keep keep);

  // The rows of the point at `index` of the grid, of those values.
  void add(std::size_t index, std::span<const double> values, const std::vector<Row>& rows);

  // Whole rows of text ready for the files: in blocks of about 64 KiB, or
  // whatever is there when `always`.
  bool blockReady() const;
  std::string takeCsv();
  std::string takeJson();
  // Closes the JSON: the points done, whether every point was, the best row.
  void finishJson(std::size_t points, bool complete);

  std::size_t rows() const { return rows_; }
  std::size_t failed() const { return failed_; }
  const std::optional<BestRow>& best() const { return best_; }
  // "Best gain_dbi: 24.1 at eps = 2.56, feed 2"; empty without a best row.
  std::string bestText() const;

  // The chart of the plotted column against the first parameter; the report's table.
  SweepChart chart(const std::vector<Parameter>& parameters, const std::string& lengthUnit);
  report::SweepTable takeReportTable() { return std::move(table_); }

 private:
  void addRow(std::size_t index, std::span<const double> values, std::size_t feed, const Row& row);
  void addReportRow(std::span<const double> values, std::size_t feed, const Row& row);
  std::size_t curveOf(std::size_t index, std::size_t feed) const;

  const TableLayout& layout_;
  Keep keep_;
  std::size_t firstAxis_ = 1, feeds_ = 1;
  std::string csv_, json_;
  bool firstJsonRow_ = true;
  std::vector<Curve> curves_;
  std::vector<int> reportFigures_;
  report::SweepTable table_;
  std::optional<BestRow> best_;
  std::size_t rows_ = 0, failed_ = 0;
};

// A point of the grid in words: "eps = 2.56, radius = 10, feed 2".
std::string describePoint(const TableLayout& layout, std::span<const double> values, std::size_t feed);

// The request at the best row: the sweep's request with the best values set,
// its far field at the cuts' step, writing nothing.
pipeline::DesignRequest bestRequest(pipeline::DesignRequest request, const std::vector<Parameter>& parameters,
                                    const BestRow& best, double thetaStepDeg);

// The sweep's report page: the sweep as asked, its chart and first rows, the
// best point and the design there (as `design --report` shows a design).
struct SweepPage {
  const pipeline::DesignRequest* request = nullptr;  // the sweep's, as given
  std::vector<Parameter> parameters;
  const TableLayout* layout = nullptr;
  std::string counts;
  SweepChart chart;
  report::SweepTable table;
  std::optional<BestRow> best;
  std::string bestText;
  double thetaStepDeg = 0.05;
  std::string generator;
};
std::string sweepReportPage(const SweepPage& page);

}  // namespace sweep
