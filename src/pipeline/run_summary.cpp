/*
 * Builds the design command's text summary and its JSON document from a finished run. runSummary
 * walks the run in stages and stops where the run stops: no lens, no design, an incomplete design,
 * then dimensions, matching body, tolerances and analysis, each stage appending printf-formatted
 * lines to one string. runJson expects a complete, analysed run. It starts from the radiation
 * writers' document and adds the dimensions, part, matching body, flange and tolerances under its
 * "design" key. Both writers recompute the matching body and the tolerances from the request
 * rather than reading them from the run.
 */
#include "pipeline/run_summary.h"

#include <algorithm>
#include <numbers>

#include <fmt/printf.h>
#include <nlohmann/json.hpp>

#include "numeric/constants.h"
#include "pipeline/matching_body.h"
#include "radiation/budget_writers.h"
#include "pipeline/scan_writers.h"

namespace pipeline {
namespace {

// Converts radians to degrees for the incidence figures.
constexpr double DEGREES = 180.0 / std::numbers::pi;

// One line of the summary, as long as its values make it (printf's
// conversions, which the summary's figures have always had).
void line(std::string& out, const char* format, auto... values) {
  // fmt::sprintf keeps printf's conversions, which is why the callers cast counts to long long for
  // %lld.
  out += fmt::sprintf(format, values...);
  out += '\n';
}

void designHeading(std::string& out, const lens::LensRequest& shape) {
  // Built from the request's shape alone, so it can be printed even when no lens was solved.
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
  // An incomplete design ends with the failing sample, its radius and the failure. The thickness
  // lines below read the first and last samples, and those are printed only for a complete lens.
  if (!design.complete()) {
    line(out, "  No lens: at sample %lld (radius %.6g) %s", static_cast<long long>(design.failedSample),
         design.failedRadius, lens::describe(design.failure).c_str());
    return;
  }
  line(out, "  Centre thickness:          %.6f", design.samples.front().pathLength);
  line(out, "  Edge thickness along ray:  %.6f", design.samples.back().pathLength);
}

// The part's mass: the lens with its rim band and flange.
double massOf(const DesignRequest& request, const DesignRun& run) {
  // Dereferences the density, so it is called only where request.density is set; it weighs the
  // part's volume, band and flange included, not the bare lens's.
  return lens::massGrams(partVolumeOf(run), centimetresPerUnit(request), *request.density);
}

// The part beyond the lens, when it has a cylinder band or a flange: its
// volume, its outside diameter and the feed's distance from the mounting face.
void partLines(std::string& out, const DesignRequest& request, const DesignRun& run, const std::string& unit) {
  // With no rim band or flange there is no part beyond the lens, and the lens's volume is the one
  // dimensionLines already printed.
  if (request.rim.lensOnly()) return;
  line(out, "  Part volume:               %.9g%s^3 (the lens with its rim band%s)", partVolumeOf(run),
       unit.empty() ? " unit" : unit.c_str(), run.part.flangeFace ? " and flange" : "");
  if (!run.part.flangeFace) return;
  line(out, "  Flange outside diameter:   %.6f", 2.0 * run.part.outsideRadius);
  line(out, "  Feed to flange face:       %.6f (the flange's feed-side, mounting face)", *run.part.flangeFace);
}

// The figures an engineer asks of a lens: aperture, focal distance, F/D,
// thicknesses, incidence, volume and, given a density, mass.
void dimensionLines(std::string& out, const DesignRequest& request, const DesignRun& run) {
  const lens::Dimensions& d = *run.dimensions;
  // The leading space joins the number and the unit, as in "12.5 mm^3".
  const std::string unit = request.unit.empty() ? "" : " " + request.unit;
  line(out, "  Aperture diameter:         %.6f", d.apertureDiameter);
  line(out, "  Focal distance:            %.6f (feed to the feed-side vertex)", d.focalDistance);
  line(out, "  F/D:                       %.6f", d.fNumber);
  line(out, "  Largest incidence:         %.3f deg on the feed-side face, %.3f deg inside on the radiation-side face",
       d.feedFaceIncidence * DEGREES, d.radiationFaceIncidence * DEGREES);
  line(out, "  Volume:                    %.9g%s^3", d.volume, unit.empty() ? " unit" : unit.c_str());
  partLines(out, request, run, unit);
  line(out, "  Outside diameter:          %.6f (the widest point)", d.outsideDiameter);
  line(out, "  Overall length:            %.6f (along the axis)", d.overallLength);
  line(out, "  Axial edge thickness:      %.6f (rim to rim along the axis)", d.axialEdgeThickness);
  line(out, "  Feed-side rim diameter:    %.6f", d.feedRimDiameter);
  if (request.density) {
    line(out, "  Mass:                      %.6g g (density %.6g g/cm^3)", massOf(request, run), *request.density);
  }
  if (request.unit.empty() && (!request.outputs.stepFile.empty() || !request.outputs.dxf.empty())) {
    line(out, "  STEP and DXF lengths in:   millimetres (no --unit given)");
  }
}

// What the workshop may get wrong: Ruze's rms face error for 0.1 dB of gain
// and the permittivity moving the focus by a tenth of a wavelength.
void toleranceLines(std::string& out, const lens::Tolerances& t) {
  line(out, "  Surface deviation:         %.6g rms costs %g dB of gain (a face or the thickness; wavelength %.6g)",
       t.surfaceRms, lens::TOLERATED_GAIN_LOSS_DB, t.wavelength);
  line(out, "  Permittivity tolerance:    +-%.3g moves the focus %g wavelength", t.permittivity,
       lens::TOLERATED_FOCUS_SHIFT_WAVELENGTHS);
}

void analysisLines(std::string& out, const DesignRequest& request, const DesignRun& run) {
  const radiation::Analysis& analysis = *run.analysis;
  // A failed analysis prints its reason in place of every feed's figures.
  if (!analysis.ok()) {
    line(out, "No radiation analysis: %s", analysis.failure.c_str());
    return;
  }
  const radiation::BudgetContext context{&request.analysis, request.unit};
  // The analysis-wide block is printed only when the request names feeds. Each feed's block
  // follows, with its pattern figures only when patterns exist for that index, and then its scan
  // lines.
  if (hasFeeds(request)) out += radiation::analysisSummary(analysis, context);
  for (std::size_t f = 0; f < analysis.feeds.size(); ++f) {
    out += radiation::feedSummary(analysis.feeds[f], analysis, context);
    if (f < run.patterns.feeds.size()) out += radiation::patternSummary(run.patterns.feeds[f].figures);
    out += scanSummary(request, run, f);
  }
  // Crossovers come after all the feeds, since each one relates a pair of adjacent beams.
  out += crossoverSummary(request, run);
}

// The matching layer made as material: the layer bodies, or the grooves.
void matchingLines(std::string& out, const DesignRequest& request, const MatchingBody& body) {
  // With no unit, nothing is printed after each number.
  const char* unit = request.unit.c_str();
  // A layout marks the grooves form, whose volume is what the ridges add to the lens, hence "part
  // of the lens".
  if (body.layout) {
    const lens::GrooveLayout& g = *body.layout;
    line(out, "  Matching grooves:          period %.6g %s, groove width %.6g %s, ridge width %.6g %s, depth %.6g %s",
         g.period, unit, g.grooveWidth, unit, g.ridgeWidth, unit, g.depth, unit);
    line(out, "  Grooves' ridges volume:    %.9g %s^3 (part of the lens)", body.volume, unit);
  } else {
    line(out, "  Matching layer body:       thickness %.6g %s, permittivity %.6g, volume %.9g %s^3", body.thickness,
         unit, body.permittivity, body.volume, unit);
  }
  // Uses the body's density: for a layer it is its own when given, and for grooves it is the
  // lens's.
  if (body.density) {
    line(out, body.layout ? "  Ridges' mass:              %.6g g (density %.6g g/cm^3)"
                          : "  Matching layer mass:       %.6g g (density %.6g g/cm^3)",
         lens::massGrams(body.volume, centimetresPerUnit(request), *body.density), *body.density);
  }
}

std::optional<MatchingBody> bodyOf(const DesignRequest& request, const DesignRun& run) {
  // Dereferences the design and the dimensions, so it is used only on a complete run; the layer is
  // offset to the same chordal tolerance the meshes use.
  return matchingBodyOf(request, *run.design, chordalToleranceOf(request, *run.dimensions));
}

}  // namespace

std::optional<lens::Tolerances> tolerancesOf(const DesignRequest& request, const lens::Design& design) {
  const auto& a = request.analysis;
  // Needs the analysis's metres per unit, not just a unit name: 30 GHz with 0.001 m per unit gives
  // about 0.01 m, a wavelength of about 10.
  if (!a.frequencyGHz || !a.metresPerUnit) return std::nullopt;
  const double wavelength = numeric::SPEED_OF_LIGHT / (*a.frequencyGHz * 1e9) / *a.metresPerUnit;
  return lens::tolerancesOf(design.request, wavelength);
}

std::string runSummary(const DesignRequest& request, const DesignRun& run) {
  std::string out;
  // A run with no lens of the asked dimensions has no design, so the heading comes from the
  // request.
  if (!run.noLens.empty()) {
    designHeading(out, request.lens.shape);
    line(out, "  No lens: %s", run.noLens.c_str());
    return out;
  }
  if (!run.design) return out;
  designLines(out, *run.design);
  // Dimensions exist only for a complete design, so an incomplete one ends after its design lines.
  if (!run.complete()) return out;
  dimensionLines(out, request, run);
  if (const auto body = bodyOf(request, run)) matchingLines(out, request, *body);
  if (const auto tolerances = tolerancesOf(request, *run.design)) toleranceLines(out, *tolerances);
  if (run.analysis) analysisLines(out, request, run);
  return out;
}

std::string runJson(const DesignRequest& request, const DesignRun& run) {
  const radiation::BudgetContext context{&request.analysis, request.unit};
  // The radiation writers' document comes first; the keys below are appended to its "design"
  // object in the order written, as ordered_json keeps insertion order.
  auto document = radiation::designJson(*run.design, *run.analysis, context);
  if (!run.patterns.feeds.empty()) radiation::addPatterns(document, run.patterns);
  // Adds nothing unless the scan ran and some feed is off the focus.
  addScan(document, request, run);
  const lens::Dimensions& d = *run.dimensions;
  auto& design = document["design"];
  design["focal_distance"] = d.focalDistance;
  design["f_over_d"] = d.fNumber;
  design["feed_face_incidence_deg"] = d.feedFaceIncidence * 180.0 / std::numbers::pi;
  design["radiation_face_incidence_deg"] = d.radiationFaceIncidence * 180.0 / std::numbers::pi;
  design["volume"] = d.volume;
  // part_volume appears only with a rim band or flange, while mass_g always weighs the part's
  // volume.
  if (!request.rim.lensOnly()) design["part_volume"] = partVolumeOf(run);
  if (request.density) design["mass_g"] = massOf(request, run);
  design["outside_diameter"] = d.outsideDiameter;
  design["overall_length"] = d.overallLength;
  design["axial_edge_thickness"] = d.axialEdgeThickness;
  design["feed_rim_diameter"] = d.feedRimDiameter;
  if (const auto body = bodyOf(request, run)) {
    auto& m = design["matching_body"];
    // thickness is the layer's for "layer" and the groove depth for "grooves".
    m["form"] = body->layout ? "grooves" : "layer";
    m["permittivity"] = body->permittivity;
    m["thickness"] = body->thickness;
    m["volume"] = body->volume;
    if (body->layout) {
      m["groove_period"] = body->layout->period;
      m["groove_width"] = body->layout->grooveWidth;
      m["ridge_width"] = body->layout->ridgeWidth;
      m["groove_depth"] = body->layout->depth;
    }
    if (body->density) {
      m["density"] = *body->density;
      m["mass_g"] = lens::massGrams(body->volume, centimetresPerUnit(request), *body->density);
    }
  }
  if (run.part.flangeFace) {
    design["flange"] = {{"outside_diameter", 2.0 * run.part.outsideRadius},
                        {"feed_to_mounting_face", *run.part.flangeFace}};
  }
  // Present only when the analysis has both a frequency and metres per unit.
  if (const auto t = tolerancesOf(request, *run.design)) {
    design["tolerances"] = {{"wavelength", t->wavelength},
                            {"gain_loss_db", lens::TOLERATED_GAIN_LOSS_DB},
                            {"surface_rms", t->surfaceRms},
                            {"focus_shift_wavelengths", lens::TOLERATED_FOCUS_SHIFT_WAVELENGTHS},
                            {"permittivity", t->permittivity}};
  }
  // A file name that is not UTF-8 keeps its valid parts; each byte that is not
  // becomes U+FFFD, the replacement character.
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace pipeline
