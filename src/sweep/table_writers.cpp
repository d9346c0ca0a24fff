/*
 * Writes sweep rows as CSV lines and as one JSON document in three pieces: a head, comma-separated
 * row objects and a tail with counts and the best row. Text is quoted or escaped as each format
 * needs, numbers go through numeric::appendShortest, and non-finite figures become empty CSV
 * fields or JSON nulls. Also ranks figure columns by whether higher is better and finds a column
 * by a loosely written name.
 */
#include "sweep/table_writers.h"

#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "numeric/number_text.h"

namespace sweep {
namespace {

void appendCsvText(std::string& out, const std::string& text) {
  // Quotes only fields holding a comma, quote or line feed, doubling inner quotes: a"b,c becomes
  // "a""b,c".
  if (text.find_first_of(",\"\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void appendJsonText(std::string& out, const std::string& text) {
  out += '"';
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      fmt::format_to(std::back_inserter(out), "\\u{:04x}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

void appendJsonNumber(std::string& out, double value) {
  if (std::isfinite(value)) {
    numeric::appendShortest(out, value);
  } else {
    out += "null";
  }
}

void appendJsonObject(std::string& out, const TableLayout& layout, std::span<const double> values,
                      std::size_t feed, const Row& row) {
  out += '{';
  for (std::size_t i = 0; i < layout.parameters.size(); ++i) {
    appendJsonText(out, layout.parameters[i]);
    out += ':';
    appendJsonNumber(out, values[i]);
    // Every pair here can end with a comma because status always follows.
    out += ',';
  }
  if (layout.feeds) {
    out += "\"feed\":";
    numeric::appendShortest(out, static_cast<double>(feed));
    out += ',';
  }
  out += "\"status\":";
  appendJsonText(out, row.status);
  for (std::size_t i = 0; i < layout.figures.size(); ++i) {
    out += ',';
    appendJsonText(out, layout.figures[i].header());
    out += ':';
    appendJsonNumber(out, row.figures[i]);
  }
  out += '}';
}

}  // namespace

std::vector<std::string> TableLayout::headers() const {
  std::vector<std::string> names = parameters;
  if (feeds) names.push_back("feed");
  names.push_back("status");
  for (const auto& column : figures) names.push_back(column.header());
  return names;
}

std::string shortest(double value) { return numeric::shortest(value); }

std::string csvHeader(const TableLayout& layout) {
  std::string line;
  for (const auto& name : layout.headers()) {
    if (!line.empty()) line += ',';
    line += name;
  }
  return line + '\n';
}

void appendCsvRow(std::string& out, std::span<const double> values, std::size_t feed, const Row& row) {
  for (double value : values) {
    numeric::appendShortest(out, value);
    out += ',';
  }
  // Feed 0 writes no field, as for a layout without a feed column; a layout with feeds needs feed
  // 1 or more, or the line loses a column.
  if (feed > 0) {
    numeric::appendShortest(out, static_cast<double>(feed));
    out += ',';
  }
  appendCsvText(out, row.status);
  for (double figure : row.figures) {
    out += ',';
    // A missing figure leaves the field empty between its commas.
    if (std::isfinite(figure)) numeric::appendShortest(out, figure);
  }
  out += '\n';
}

std::string jsonHead(const TableLayout& layout) {
  std::string out = "{\"columns\":[";
  bool first = true;
  for (const auto& name : layout.headers()) {
    if (!first) out += ',';
    first = false;
    appendJsonText(out, name);
  }
  return out + "],\n\"rows\":[\n";
}

void appendJsonRow(std::string& out, const TableLayout& layout, std::span<const double> values,
                   std::size_t feed, const Row& row, bool first) {
  // Rows are joined by a comma and line feed, the first with none, so the array stays valid JSON.
  if (!first) out += ",\n";
  appendJsonObject(out, layout, values, feed, row);
}

std::string jsonTail(const TableLayout& layout, std::size_t points, bool complete,
                     const std::optional<BestRow>& best) {
  // Closes the rows array jsonHead opened, then adds the count, completeness and the best row in
  // the same object form as the rows.
  std::string out = "\n],\n\"points\":";
  numeric::appendShortest(out, static_cast<double>(points));
  out += ",\n\"complete\":";
  out += complete ? "true" : "false";
  out += ",\n\"best\":";
  if (best) {
    out += "{\"column\":";
    appendJsonText(out, best->column);
    out += ",\"row\":";
    appendJsonObject(out, layout, best->values, best->feed, best->row);
    out += '}';
  } else {
    out += "null";
  }
  return out + "}\n";
}

}  // namespace sweep

namespace sweep {

// Matches the key exactly; any key not listed ranks lowest as best.
bool higherIsBetter(const Column& column) {
  static const char* const HIGHER[] = {"taper", "spillover", "efficiency", "reflection", "dielectric",
                                       "total", "directivity", "gain"};
  for (const char* key : HIGHER) {
    if (column.key == key) return true;
  }
  return false;
}

int columnIndex(const std::vector<Column>& columns, const std::string& name) {
  std::string wanted = name;
  for (char& c : wanted) {
    // Dashes become underscores, so f-over-d finds the key f_over_d.
    if (c == '-') c = '_';
  }
  // The budget's total is the aperture efficiency.
  if (wanted == "efficiency" || wanted == "efficiency_db") wanted = "total";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // Either the key or the header may match; the first matching column wins.
    if (columns[i].key == wanted || columns[i].header() == wanted) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace sweep
