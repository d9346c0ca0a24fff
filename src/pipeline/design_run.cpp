/*
 * Turns a DesignRequest into a DesignRun. It solves the dimensions and synthesises the lens to its
 * rim, then checks the figures, tolerance, rim part and feed placement. After that it runs the
 * radiation analysis, far-field cuts and physical-optics scan as asked. Each stage either stops
 * early, recording why in noLens, sampling or the design's own failure, or fills in more of the
 * run; failureOf reports the first reason in the same order. The remaining helpers derive the ray
 * step, the solid's axial shift, the chordal tolerance and the overall size from a design.
 */
#include "pipeline/design_run.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "pipeline/matching_body.h"

namespace pipeline {
namespace {

// Every figure of the lens is a number, its mass too where asked for: an
// overflow of its volume (lengths near 1e150) is no lens to write.
bool finiteDimensions(const DesignRequest& request, const lens::Dimensions& d) {
  // Any NaN or infinite figure refuses the lens, and so does a non-finite mass when a density is
  // given.
  for (double figure : {d.apertureDiameter, d.focalDistance, d.fNumber, d.centreThickness, d.edgeThickness,
                        d.feedFaceIncidence, d.radiationFaceIncidence, d.volume}) {
    if (!std::isfinite(figure)) return false;
  }
  return !request.density || std::isfinite(lens::massGrams(d.volume, centimetresPerUnit(request), *request.density));
}

// Only feeds off the focus are checked, and the first problem is returned.
std::optional<Refusal> placementRefusal(const DesignRequest& request, const lens::Design& design) {
  for (const radiation::Feed& feed : request.analysis.feeds) {
    if (feed.atFocus()) continue;
    if (const std::string problem = placementProblem(design, feed); !problem.empty()) {
      return Refusal{Refusal::Kind::Invalid, "--feed-offset", problem};
    }
  }
  return std::nullopt;
}

// The figures of every feed off the focus replaced by physical optics'.
void scanFigures(const DesignRequest& request, DesignRun& out, Analyse analyse) {
  // Cuts are scanned only when patterns are asked for, and the grid only when its file is asked
  // for.
  ScanRequest scan;
  scan.focalDistance = out.dimensions->focalDistance;
  if (withPatterns(request)) scan.cutStepDeg = request.patternStepDeg;
  if (!request.outputs.patternGrid.empty()) scan.gridStepDeg = request.gridStepDeg;
  // A sweep runs its points on every core already.
  scan.threads = analyse == Analyse::Always ? 1 : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  out.scan = scanAnalysis(out.design->request, request.analysis, scan);
  radiation::Analysis& analysis = *out.analysis;
  // A scan problem is recorded as the analysis's failure, and the figures from radiation::analyse
  // are left as they were.
  if (!out.scan.problem.empty()) {
    analysis.failure = "physical optics: " + out.scan.problem;
    return;
  }
  // Both sizes are bounded; a feed without a beam keeps its on-axis figures.
  for (std::size_t f = 0; f < out.scan.beams.size() && f < analysis.feeds.size(); ++f) {
    const auto& beam = out.scan.beams[f];
    if (!beam) continue;
    radiation::FeedAnalysis& feed = analysis.feeds[f];
    feed.directivityDbi = beam->directivityDbi;
    feed.gainDbi = beam->gainDbi;
    feed.budgetDb.spillover = beam->spilloverDb;
    const auto& b = feed.budgetDb;
    // The total is recomputed because the spillover term has just been replaced.
    feed.budgetDb.total = b.taper + b.spillover + b.reflection + b.dielectric;
    // A feed's cuts are replaced only where designPatterns made a slot for it.
    if (f < out.patterns.feeds.size()) out.patterns.feeds[f] = beam->cuts;
  }
}

}  // namespace

bool byPhysicalOptics(const DesignRun& run, std::size_t feed) {
  return feed < run.scan.beams.size() && run.scan.beams[feed].has_value();
}

DesignRun run(const DesignRequest& request, Analyse analyse) {
  DesignRun out;
  const lens::SolvedRequest solved = lens::solveDimensions(request.lens);
  if (!solved.solved()) {
    out.noLens = solved.problem;
    return out;
  }
  // The count comes from the solved radius, since the goal may have been an aperture diameter
  // rather than a radius.
  out.samples = sampleCount(request, solved.request.radius);
  if ((out.sampling = samplingRefusal(request, solved.request.radius))) return out;
  const lens::Design& design = out.design.emplace(lens::synthesizeToRim(solved.request, out.samples));
  // An incomplete design is kept, so failureOf can describe its failure.
  if (!design.complete()) return out;
  out.dimensions = lens::dimensionsOf(design);
  if (!finiteDimensions(request, *out.dimensions)) {
    out.noLens = "the lens is too large for its volume to be computed (a smaller lens or unit is expected)";
    // Both are reset so that no caller reads the figures of an overflowing lens.
    out.design.reset();
    out.dimensions.reset();
    return out;
  }
  if ((out.sampling = toleranceRefusal(request, overallSizeOf(design)))) return out;
  out.part = lens::partRimOf(design, request.rim);
  if (!out.part.made()) {
    out.sampling = Refusal{Refusal::Kind::Invalid, out.part.option, out.part.problem};
    return out;
  }
  if ((out.sampling = placementRefusal(request, design))) return out;
  // WhenAsked skips the analysis when neither a feed nor the JSON document asks for it.
  if (analyse == Analyse::WhenAsked && !wantsAnalysis(request)) return out;
  const radiation::Analysis& analysis = out.analysis.emplace(radiation::analyse(design.request, request.analysis));
  if (analysis.ok() && withPatterns(request)) {
    // The electrical size is checked against the analysis's diameter before the cuts are computed.
    if ((out.sampling = electricalSizeRefusal(request, analysis.diameter))) return out;
    out.patterns = radiation::designPatterns(design.request, request.analysis, *request.patternStepDeg);
  }
  // The scan runs only with gain available, and only when some feed is off the focus or a pattern
  // grid is asked for.
  if (analysis.ok() && withGain(request) && (anyFeedOffFocus(request.analysis) || !request.outputs.patternGrid.empty())) {
    scanFigures(request, out, analyse);
  }
  return out;
}

// Needs dimensions to be set, that is, a run that reached them.
double partVolumeOf(const DesignRun& run) { return run.dimensions->volume + run.part.addedVolume; }

std::string failureOf(const DesignRun& run) {
  if (!run.noLens.empty()) return run.noLens;
  if (run.sampling) return run.sampling->option + ": " + run.sampling->text;
  if (!run.complete()) return run.design ? lens::describe(run.design->failure) : "no lens";
  if (!run.analysed()) return run.analysis->failure;
  return {};
}

int64_t rayStepOf(const DesignRequest& request, const lens::Design& design) {
  // With 101 planned samples this gives (101 − 1) / 10 = 10; fewer than 21 planned samples give 1.
  return request.rays ? *request.rays : std::max<int64_t>(1, (design.plannedSamples - 1) / 10);
}

double axialShiftOf(const DesignRequest& request, const lens::Design& design) {
  if (request.solid.origin != "vertex" || design.samples.empty()) return 0.0;
  double lowest = std::numeric_limits<double>::infinity();
  for (const lens::Sample& s : design.samples) lowest = std::min({lowest, s.z1, s.z2});
  // A face may dip between samples: its fine profile finds the dip to 1e-6
  // of the radius.
  const lens::FineProfile fine = lens::fineProfile(design.request, 1e-6 * design.request.radius);
  for (const auto* face : {&fine.feedFace, &fine.radiationFace}) {
    for (const lens::SectionPoint& p : *face) lowest = std::min(lowest, p.z);
  }
  // The negated lowest point moves the vertex-side face to z = 0; the "feed" origin gives no
  // shift.
  return -lowest;
}

double chordalToleranceOf(const DesignRequest& request, const lens::Dimensions& dimensions) {
  if (request.solid.tolerance) return *request.solid.tolerance;
  // For example, a 100-unit aperture diameter gives a tolerance of 0.01 units.
  const double tolerance = 1e-4 * dimensions.apertureDiameter;
  // Grooves finer than the default are drawn at a tenth of their finest feature.
  if (const auto grooves = groovesOf(request)) return std::min(tolerance, groovesTolerance(*grooves));
  return tolerance;
}

double overallSizeOf(const lens::Design& design) {
  if (design.samples.empty()) return 0.0;
  double low = design.samples.front().z1, high = low, radius = 0.0;
  for (const lens::Sample& s : design.samples) {
    low = std::min({low, s.z1, s.z2});
    high = std::max({high, s.z1, s.z2});
    radius = std::max({radius, s.r1, s.r2});
  }
  // The larger of the widest diameter and the axial length; an empty design gives 0.
  return std::max(2.0 * radius, high - low);
}

}  // namespace pipeline
