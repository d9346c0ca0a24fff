#include "sweep/design_case.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "radiation/design_patterns.h"

namespace sweep {
namespace {

constexpr double NONE = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t MAX_SAMPLES = 1000000;  // as the design command allows

bool withGain(const DesignCase& design) {
  return design.analysis.metresPerUnit.has_value() && design.analysis.frequencyGHz.has_value();
}

bool withPatterns(const DesignCase& design) { return withGain(design) && design.patternStepDeg.has_value(); }

// The far-field figures of a feed; the higher of the two planes' first
// sidelobes is the sidelobe (either, when one plane has none).
void patternFigures(const radiation::PatternFigures& far, std::vector<double>& figures) {
  const double e = far.sidelobeEDb.value_or(NONE), h = far.sidelobeHDb.value_or(NONE);
  const double worse = std::isnan(e) ? h : std::isnan(h) ? e : std::max(e, h);
  figures.insert(figures.end(), {far.hpbwEDeg.value_or(NONE), far.hpbwHDeg.value_or(NONE), e, h, worse,
                                 far.crossPeakDb.value_or(NONE)});
}

void lensFigures(const DesignCase& design, const lens::Design& lens, std::vector<double>& figures) {
  const lens::Dimensions d = lens::dimensionsOf(lens);
  figures.insert(figures.end(), {d.centreThickness, d.edgeThickness, d.apertureDiameter, d.focalDistance, d.fNumber,
                                 d.volume});
  if (design.density) figures.push_back(lens::massGrams(d.volume, design.centimetresPerUnit, *design.density));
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
  if (withGain(design)) columns.insert(columns.end(), {{"directivity", "dbi"}, {"gain", "dbi"}});
  if (withPatterns(design)) {
    columns.insert(columns.end(), {{"hpbw_e", "deg"},
                                   {"hpbw_h", "deg"},
                                   {"sidelobe_e", "db"},
                                   {"sidelobe_h", "db"},
                                   {"sidelobe", "db"},
                                   {"cross_peak", "db"}});
  }
  return columns;
}

int64_t sampleCount(const DesignCase& design, double radius) {
  return design.step ? lens::samplesToRim(radius, *design.step) : design.samples;
}

std::vector<Row> evaluate(const DesignCase& design) {
  const std::size_t columnCount = designColumns(design, "").size();
  const std::size_t rowCount = design.analysis.feeds.empty() ? 1 : design.analysis.feeds.size();
  const auto refused = [&](const std::string& reason) {
    return std::vector<Row>(rowCount, Row{reason, std::vector<double>(columnCount, NONE)});
  };
  const lens::SolvedRequest solved = lens::solveDimensions(design.lens);
  if (!solved.solved()) return refused(solved.problem);
  const int64_t count = sampleCount(design, solved.request.radius);
  if (count < 2 || count > MAX_SAMPLES) {
    return refused("the step gives " + std::to_string(count) + " samples, 2 to 1000000 expected");
  }
  if (!design.analysis.feeds.empty() && count < 5) return refused("a feed's budget needs at least 5 samples");
  const lens::Design lens = lens::synthesizeToRim(solved.request, count);
  if (!lens.complete()) return refused(lens::describe(lens.failure));
  const radiation::Analysis analysis = radiation::analyse(solved.request, design.analysis);
  if (!analysis.ok()) return refused(analysis.failure);

  std::vector<double> figures;
  figures.reserve(columnCount);
  lensFigures(design, lens, figures);
  if (design.analysis.feeds.empty()) return {Row{"ok", figures}};
  // The patterns as the design command finds them: on a field sampling of their own.
  radiation::DesignPatterns patterns;
  if (withPatterns(design)) patterns = radiation::designPatterns(solved.request, design.analysis, *design.patternStepDeg);
  std::vector<Row> rows;
  rows.reserve(rowCount);
  for (std::size_t f = 0; f < analysis.feeds.size(); ++f) {
    const auto& feed = analysis.feeds[f];
    Row row{"ok", figures};
    const auto& b = feed.budgetDb;
    row.figures.insert(row.figures.end(), {b.taper, b.spillover, b.reflection, b.dielectric, b.total});
    if (withGain(design)) {
      row.figures.insert(row.figures.end(), {feed.directivityDbi.value_or(NONE), feed.gainDbi.value_or(NONE)});
    }
    if (withPatterns(design)) {
      if (f < patterns.feeds.size()) {
        patternFigures(patterns.feeds[f].figures, row.figures);
      } else {
        row.figures.insert(row.figures.end(), 6, NONE);
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace sweep
