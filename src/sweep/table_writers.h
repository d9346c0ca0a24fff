// The rows of a sweep as CSV and JSON text, written row by row as the points
// come in (a sweep of millions of points never holds its table). Numbers in
// the fewest digits that read back to the same double; a figure that does not
// exist is an empty CSV field and a JSON null.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sweep/design_case.h"

namespace sweep {

struct TableLayout {
  std::vector<std::string> parameters;  // column names of the varied values
  bool feeds = false;                   // a `feed` column (1, 2, ...)
  std::vector<Column> figures;

  // Every column name, in order: parameters, feed, status, figures.
  std::vector<std::string> headers() const;
};

// The shortest text of a double that reads back to it.
std::string shortest(double value);

// CSV: the header line, then one line per row. Lines end with a line feed.
std::string csvHeader(const TableLayout& layout);
void appendCsvRow(std::string& out, std::span<const double> values, std::size_t feed, const Row& row);

// JSON: {"columns": [...], "rows": [{...}, ...], "points": N, "complete": B,
// "best": {...} or null}. jsonHead opens it, appendJsonRow adds a row (the
// first with first = true), jsonTail closes it.
std::string jsonHead(const TableLayout& layout);
void appendJsonRow(std::string& out, const TableLayout& layout, std::span<const double> values,
                   std::size_t feed, const Row& row, bool first);
struct BestRow {
  std::string column;            // the column it is best in
  std::vector<double> values;    // its varied values
  std::size_t feed = 0;
  Row row;
};
std::string jsonTail(const TableLayout& layout, std::size_t points, bool complete,
                     const std::optional<BestRow>& best);

}  // namespace sweep

namespace sweep {

// Whether a larger value of the figure is the better one: gains, directivity
// and budget terms (dB, 0 at best); every other figure (thicknesses, mass,
// volume, sidelobes, cross-polar peak, beamwidths) is best when smallest.
bool higherIsBetter(const Column& column);

// The column whose key or header is `name` (dashes read as underscores), or -1.
int columnIndex(const std::vector<Column>& columns, const std::string& name);

}  // namespace sweep
