#include "sweep/design_case.h"

#include <cmath>
#include <limits>

namespace sweep {
namespace {

constexpr double NONE = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t MAX_SAMPLES = 1000000;  // as the design command allows

// The lens's own figures: thicknesses, aperture, focal distance and F/D.
constexpr int LENS_FIGURES = 5;

bool withDirectivity(const DesignCase& design) {
  return design.metresPerUnit.has_value() && design.frequencyGHz.has_value();
}

void lensFigures(const lens::Design& lens, std::vector<double>& figures) {
  const auto& axis = lens.samples.front();
  const auto& rim = lens.samples.back();
  const double diameter = 2.0 * rim.r2;
  figures.push_back(axis.pathLength);
  figures.push_back(rim.pathLength);
  figures.push_back(diameter);
  figures.push_back(axis.z1);
  figures.push_back(axis.z1 / diameter);
}

}  // namespace

std::vector<Column> designColumns(const DesignCase& design, const std::string& lengthUnit) {
  std::vector<Column> columns = {{"center_thickness", lengthUnit},
                                 {"edge_thickness", lengthUnit},
                                 {"aperture_diameter", lengthUnit},
                                 {"focal_distance", lengthUnit},
                                 {"f_over_d", ""}};
  if (design.feeds.empty()) return columns;
  columns.insert(columns.end(), {{"taper", "db"}, {"spillover", "db"}, {"efficiency", "db"}});
  if (withDirectivity(design)) columns.push_back({"directivity", "dbi"});
  return columns;
}

int64_t sampleCount(const DesignCase& design) {
  return design.step ? lens::samplesForStep(design.lens.radius, *design.step) : design.samples;
}

std::vector<Row> evaluate(const DesignCase& design) {
  const std::size_t columnCount = designColumns(design, "").size();
  const std::size_t rowCount = design.feeds.empty() ? 1 : design.feeds.size();
  const auto refused = [&](const std::string& reason) {
    return std::vector<Row>(rowCount, Row{reason, std::vector<double>(columnCount, NONE)});
  };
  const int64_t count = sampleCount(design);
  if (count < 2 || count > MAX_SAMPLES) {
    return refused("the step gives " + std::to_string(count) + " samples, 2 to 1000000 expected");
  }
  const double step = design.step ? *design.step : design.lens.radius / static_cast<double>(count - 1);
  const lens::Design lens = lens::synthesize(design.lens, step, count);
  if (!lens.complete()) return refused(lens::describe(lens.failure));

  std::vector<double> figures;
  figures.reserve(columnCount);
  lensFigures(lens, figures);
  if (design.feeds.empty()) return {Row{"ok", figures}};

  std::vector<double> theta, rho;
  theta.reserve(lens.samples.size());
  rho.reserve(lens.samples.size());
  for (const auto& s : lens.samples) {
    theta.push_back(s.feedAngle);
    rho.push_back(s.r2);
  }
  std::vector<Row> rows;
  rows.reserve(rowCount);
  for (const lens::Feed& feed : design.feeds) {
    lens::Budget budget;
    const auto problem = lens::apertureBudget(theta, rho, feed, design.metresPerUnit,
                                              design.frequencyGHz, budget);
    if (problem != lens::BudgetProblem::None) {
      rows.push_back(Row{lens::describe(problem), std::vector<double>(columnCount, NONE)});
      continue;
    }
    Row row{"ok", figures};
    row.figures.insert(row.figures.end(), {budget.taperLossDb, budget.spilloverDb, budget.efficiencyDb});
    if (withDirectivity(design)) row.figures.push_back(budget.directivityDbi.value_or(NONE));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace sweep
