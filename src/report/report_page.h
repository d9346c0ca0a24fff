// The report of a design as one self-contained HTML page: what was asked,
// what the lens is, how it performs for each feed, and the files written in
// the same run. The page holds its styles and drawings inline, fetches
// nothing, runs no script (its Content-Security-Policy forbids both), and
// prints on A4 or letter paper.
//
// The caller hands over plain values: the options as given, the dimensions,
// the section drawing (an SVG document, drawn by the lens writers), and per
// feed its aperture distribution, its pattern chart (as the pattern writer
// describes it) and its budget. The page composes the charts through the
// chart module; it computes no figure itself.
//
// Every number shown in a table is written with the decimals its entry asks
// for, in a cell that names the entry's key (data-key), so that a reader can
// find each figure again (the tests compare them with the JSON output).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart.h"

namespace report {

// An option as given on the command line: its name and its text.
struct Option {
  std::string name, value;
};

// A figure: its label, value, decimals shown, unit (may be empty) and key.
struct Figure {
  std::string label;
  double value = 0.0;
  int decimals = 2;
  std::string unit;
  std::string key;
};

// A term of the gain budget in dB, or a term that needs what was not given
// (a frequency, a unit), named with the reason instead of a value.
struct BudgetTerm {
  std::string label;
  std::optional<double> db;
  std::string key;
  std::string missing;  // why there is no value
};

struct FeedReport {
  std::string name;                       // the feed as given, e.g. "cosq:40,-12"
  std::vector<Figure> figures;            // beamwidths, sidelobes, ... (may be empty)
  std::vector<double> apertureRadius;     // design units, rising from the axis
  std::vector<double> aperturePowerDb;    // E-plane relative power, 0 dB at the strongest of both planes
  std::vector<double> aperturePowerHDb;   // H-plane, same reference (may be empty)
  std::optional<chart::Chart> patterns;   // the pattern chart of the feed; none without a frequency
  std::vector<BudgetTerm> budget;         // taper, spillover, ..., total
  std::optional<double> directivityDbi;   // the bar chart starts here when given
  std::optional<double> gainDbi;          // and ends here
  std::string directivityKey, gainKey;
};

// A file written in the same run, linked by its path relative to the page.
struct WrittenFile {
  std::string path;
  std::string role;  // "samples (CSV)", "section (SVG)", ...
};

// What the part is, for the page's title block (each empty when not given).
struct PartLabel {
  std::string name, project, material;
};

struct DesignReport {
  std::string title;                      // e.g. "Lens design"
  PartLabel part;
  std::string command;                    // the command line as typed
  std::vector<Option> request;            // every option as given
  std::vector<Figure> dimensions;         // the lens's mass and dimensions, with units, in the results
  std::string unit;                       // the design's length unit ("" when none was given)
  std::string sectionSvg;                 // the dimensioned section drawing (an SVG document)
  std::vector<FeedReport> feeds;
  std::vector<std::string> notes;         // warnings of the analysis, one line each
  std::vector<WrittenFile> files;
  std::string generator;                  // program and version, for the page's foot
};

// The page's HTML text: the title block and the results first (per feed its
// directivity, gain, beamwidths and sidelobes; the lens's mass and main
// dimensions; its section), so that they fill the first screen and the first
// printed page; then each feed's budget and charts, the request and the files.
// Printed on A4, a design with two feeds takes two pages.
std::string designPage(const DesignReport& report);

// The rows of a sweep as shown: the cells as text, each figure's cell keyed
// by its JSON pointer in the sweep's JSON (/rows/<row>/<column>), empty for
// text cells.
struct SweepTable {
  std::vector<std::string> headers;
  std::vector<std::vector<std::string>> cells;
  std::vector<std::vector<std::string>> keys;
  std::optional<std::size_t> best;  // the best row among those shown
  std::size_t totalRows = 0;        // rows of the sweep; the table may show the first few only
};

// The report of a sweep: what was asked, the chart of one column against the
// first parameter, the rows, the best point and, in full, the design there.
struct SweepReport {
  std::string title;                  // e.g. "Lens sweep"
  std::string command;
  std::vector<Option> request;
  std::vector<std::string> summary;   // e.g. "21 points, 42 rows, 3 without a lens"
  std::string chartSvg;               // the sweep chart (an SVG document)
  std::string chartCaption;
  SweepTable table;
  std::string bestText;               // "gain_dbi 24.1 at eps = 2.56, feed 2"; empty without a best row
  std::vector<Option> bestPoint;      // each varied parameter and its value at the best row
  std::optional<DesignReport> best;   // the design at the best point (its request is bestPoint)
  std::vector<WrittenFile> files;
  std::string generator;
};

std::string sweepPage(const SweepReport& report);

// The link target of a file at a path relative to the page: "./" and the
// path with every byte but letters, digits, "-._~" and "/" percent-encoded,
// so that no file name reads as a scheme ("javascript:", "data:") or a query.
std::string fileLink(const std::string& relativePath);

// The SVG element of a document, without its XML declaration, for inline use.
std::string inlineSvg(const std::string& document);

}  // namespace report
