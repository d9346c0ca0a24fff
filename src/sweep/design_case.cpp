/*
 * Turns one design request into the rows of a table. designColumns lists the columns a design
 * carries: six lens figures, mass when a density is given, and with feeds a five-figure budget
 * plus optional gain and pattern groups. evaluate runs the pipeline once and asks refusalOf
 * whether a row can be given. If not, every row carries the reason and NaN in every column, so the
 * table keeps its shape. Otherwise each feed's row is the shared lens figures followed by that
 * feed's own figures, in the order designColumns gives.
 */
#include "sweep/design_case.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pipeline/design_run.h"

namespace sweep {
namespace {

// Marks a figure that does not exist; it still takes its place, so every later figure stays under
// its own column.
constexpr double NONE = std::numeric_limits<double>::quiet_NaN();

// The far-field figures of a feed; the higher of the two planes' first
// sidelobes is the sidelobe (either, when one plane has none), the highest
// lobe outside the main beam in either plane the peak sidelobe.
void patternFigures(const radiation::PatternFigures& far, std::vector<double>& figures) {
  const double e = far.sidelobeEDb.value_or(NONE), h = far.sidelobeHDb.value_or(NONE);
  // Worked cases: e = -18 and h = NaN gives -18; e = -20 and h = -17 gives -17; both NaN gives
  // NaN.
  const double worse = std::isnan(e) ? h : std::isnan(h) ? e : std::max(e, h);
  // Seven values, matching the seven pattern columns in designColumns and the seven NaNs evaluate
  // writes when a feed has no pattern.
  figures.insert(figures.end(), {far.hpbwEDeg.value_or(NONE), far.hpbwHDeg.value_or(NONE), e, h, worse,
                                 far.peakSidelobeDb().value_or(NONE), far.crossPeakDb.value_or(NONE)});
}

// The six lens figures in column order, then mass only when a density is given, just as
// designColumns adds "mass" only then.
void lensFigures(const DesignCase& design, const lens::Dimensions& d, std::vector<double>& figures) {
  figures.insert(figures.end(), {d.centreThickness, d.edgeThickness, d.apertureDiameter, d.focalDistance, d.fNumber,
                                 d.volume});
  if (design.density) {
    figures.push_back(lens::massGrams(d.volume, pipeline::centimetresPerUnit(design), *design.density));
  }
}

// Why a run gives no row of figures, in the table's words; empty when it gives one.
std::string refusalOf(const DesignCase& design, const pipeline::DesignRun& run) {
  // The checks run in this order and the first that applies is the reason, so a lens failure hides
  // any later sampling or analysis failure.
  if (!run.noLens.empty()) return run.noLens;
  if (run.samples < 2 || run.samples > pipeline::MAX_SAMPLES) {
    return "the step gives " + std::to_string(run.samples) + " samples, 2 to 1000000 expected";
  }
  if (pipeline::hasFeeds(design) && run.samples < 5) return "a feed's budget needs at least 5 samples";
  if (run.sampling) return run.sampling->option + ": " + run.sampling->text;
  // The design is tested for completeness before its analysis, so an analysis failure is reported
  // only for a lens that exists.
  if (!run.complete()) return lens::describe(run.design->failure);
  if (!run.analysed()) return run.analysis->failure;
  return {};
}

}  // namespace

std::vector<Column> designColumns(const DesignCase& design, const std::string& lengthUnit) {
  std::vector<Column> columns = {{"center_thickness", lengthUnit},
                                 {"edge_thickness", lengthUnit},
                                 {"aperture_diameter", lengthUnit},
                                 {"focal_distance", lengthUnit},
                                 {"f_over_d", ""},
                                 {"volume", lengthUnit.empty() ? "" : lengthUnit + "3"}};
  if (design.density) columns.push_back({"mass", "g"});
  if (design.analysis.feeds.empty()) return columns;
  columns.insert(columns.end(), {{"taper", "db"},
                                 {"spillover", "db"},
                                 {"reflection", "db"},
                                 {"dielectric", "db"},
                                 {"total", "db"}});
  if (pipeline::withGain(design)) columns.insert(columns.end(), {{"directivity", "dbi"}, {"gain", "dbi"}});
  if (pipeline::withPatterns(design)) {
    columns.insert(columns.end(), {{"hpbw_e", "deg"},
                                   {"hpbw_h", "deg"},
                                   {"sidelobe_e", "db"},
                                   {"sidelobe_h", "db"},
                                   {"sidelobe", "db"},
                                   {"peak_sidelobe", "db"},
                                   {"cross_peak", "db"}});
  }
  return columns;
}

std::vector<Row> evaluate(const DesignCase& design) {
  // The unit only changes headers, never how many columns there are, so an empty unit gives the
  // right count.
  const std::size_t columnCount = designColumns(design, "").size();
  const std::size_t rowCount = design.analysis.feeds.empty() ? 1 : design.analysis.feeds.size();
  const pipeline::DesignRun run = pipeline::run(design, pipeline::Analyse::Always);
  if (const std::string refusal = refusalOf(design, run); !refusal.empty()) {
    // For example, 3 feeds and 13 columns give 3 rows, each holding the reason and 13 NaNs.
    return std::vector<Row>(rowCount, Row{refusal, std::vector<double>(columnCount, NONE)});
  }
  std::vector<double> figures;
  figures.reserve(columnCount);
  lensFigures(design, *run.dimensions, figures);
  // Without feeds the single row is the lens figures alone, as in designColumns, which stops
  // before the budget columns.
  if (design.analysis.feeds.empty()) return {Row{"ok", figures}};
  const bool gain = pipeline::withGain(design), patterns = pipeline::withPatterns(design);
  std::vector<Row> rows;
  rows.reserve(rowCount);
  for (std::size_t f = 0; f < run.analysis->feeds.size(); ++f) {
    const auto& feed = run.analysis->feeds[f];
    // Each row starts from a copy of the shared lens figures.
    Row row{"ok", figures};
    const auto& b = feed.budgetDb;
    row.figures.insert(row.figures.end(), {b.taper, b.spillover, b.reflection, b.dielectric, b.total});
    if (gain) row.figures.insert(row.figures.end(), {feed.directivityDbi.value_or(NONE), feed.gainDbi.value_or(NONE)});
    if (patterns) {
      // A feed without pattern figures gets seven NaNs, so the row stays the length of the
      // columns.
      if (f < run.patterns.feeds.size()) {
        patternFigures(run.patterns.feeds[f].figures, row.figures);
      } else {
        row.figures.insert(row.figures.end(), 7, NONE);
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace sweep
