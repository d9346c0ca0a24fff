#include "pipeline/run_summary.h"

#include <algorithm>
#include <numbers>

#include <fmt/printf.h>
#include <nlohmann/json.hpp>

#include "radiation/budget_writers.h"

namespace pipeline {
namespace {

constexpr double DEGREES = 180.0 / std::numbers::pi;

// One line of the summary, as long as its values make it (printf's
// conversions, which the summary's figures have always had).
void line(std::string& out, const char* format, auto... values) {
  out += fmt::sprintf(format, values...);
  out += '\n';
}

void designHeading(std::string& out, const lens::LensRequest& shape) {
  line(out, "Lens design: %s face %s given, dielectric constant %.6g",
       shape.side == lens::Side::Inner ? "inner (feed-side)" : "outer (radiation-side)",
       shape.surface == lens::Surface::Flat ? "flat" : "spherical", shape.epsilon);
}

void designLines(std::string& out, const lens::Design& design) {
  const auto& derived = design.derived;
  designHeading(out, design.request);
  line(out, "  Refractive index:          %.6f", derived.n);
  line(out, "  Edge ray length:           %.6f", derived.edgeRay);
  line(out, "  Path target:               %.6f", derived.pathTarget);
  if (design.request.surface == lens::Surface::Sphere) {
    line(out, "  Sphere radius:             %.6f", derived.sphereRadius);
  }
  line(out, "  Samples:                   %lld (step %.6g)", static_cast<long long>(design.plannedSamples),
       design.step);
  if (!design.complete()) {
    line(out, "  No lens: at sample %lld (radius %.6g) %s", static_cast<long long>(design.failedSample),
         design.failedRadius, lens::describe(design.failure).c_str());
    return;
  }
  line(out, "  Centre thickness:          %.6f", design.samples.front().pathLength);
  line(out, "  Edge thickness along ray:  %.6f", design.samples.back().pathLength);
}

double massOf(const DesignRequest& request, const lens::Dimensions& d) {
  return lens::massGrams(d.volume, centimetresPerUnit(request), *request.density);
}

// The figures an engineer asks of a lens: aperture, focal distance, F/D,
// thicknesses, incidence, volume and, given a density, mass.
void dimensionLines(std::string& out, const DesignRequest& request, const lens::Dimensions& d) {
  const std::string unit = request.unit.empty() ? "" : " " + request.unit;
  line(out, "  Aperture diameter:         %.6f", d.apertureDiameter);
  line(out, "  Focal distance:            %.6f (feed to the feed-side vertex)", d.focalDistance);
  line(out, "  F/D:                       %.6f", d.fNumber);
  line(out, "  Largest incidence:         %.3f deg on the feed-side face, %.3f deg inside on the radiation-side face",
       d.feedFaceIncidence * DEGREES, d.radiationFaceIncidence * DEGREES);
  line(out, "  Volume:                    %.9g%s^3", d.volume, unit.empty() ? " unit" : unit.c_str());
  if (request.density) {
    line(out, "  Mass:                      %.6g g (density %.6g g/cm^3)", massOf(request, d), *request.density);
  }
  if (request.unit.empty() && (!request.outputs.stepFile.empty() || !request.outputs.dxf.empty())) {
    line(out, "  STEP and DXF lengths in:   millimetres (no --unit given)");
  }
}

void analysisLines(std::string& out, const DesignRequest& request, const DesignRun& run) {
  const radiation::Analysis& analysis = *run.analysis;
  if (!analysis.ok()) {
    line(out, "No radiation analysis: %s", analysis.failure.c_str());
    return;
  }
  const radiation::BudgetContext context{&request.analysis, request.unit};
  if (hasFeeds(request)) out += radiation::analysisSummary(analysis, context);
  for (std::size_t f = 0; f < analysis.feeds.size(); ++f) {
    out += radiation::feedSummary(analysis.feeds[f], analysis, context);
    if (f < run.patterns.feeds.size()) out += radiation::patternSummary(run.patterns.feeds[f].figures);
  }
}

}  // namespace

std::string runSummary(const DesignRequest& request, const DesignRun& run) {
  std::string out;
  if (!run.noLens.empty()) {
    designHeading(out, request.lens.shape);
    line(out, "  No lens: %s", run.noLens.c_str());
    return out;
  }
  if (!run.design) return out;
  designLines(out, *run.design);
  if (!run.complete()) return out;
  dimensionLines(out, request, *run.dimensions);
  if (run.analysis) analysisLines(out, request, run);
  return out;
}

std::string runJson(const DesignRequest& request, const DesignRun& run) {
  const radiation::BudgetContext context{&request.analysis, request.unit};
  auto document = radiation::designJson(*run.design, *run.analysis, context);
  if (!run.patterns.feeds.empty()) radiation::addPatterns(document, run.patterns);
  const lens::Dimensions& d = *run.dimensions;
  auto& design = document["design"];
  design["focal_distance"] = d.focalDistance;
  design["f_over_d"] = d.fNumber;
  design["feed_face_incidence_deg"] = d.feedFaceIncidence * 180.0 / std::numbers::pi;
  design["radiation_face_incidence_deg"] = d.radiationFaceIncidence * 180.0 / std::numbers::pi;
  design["volume"] = d.volume;
  if (request.density) design["mass_g"] = massOf(request, d);
  // A file name that is not UTF-8 keeps its valid parts; each byte that is not
  // becomes U+FFFD, the replacement character.
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace pipeline
