/*
 * Computes physical-optics far fields per feed and turns them into scanned-beam figures.
 * scanAnalysis builds a field for each feed and finds its peak on a grid scaled to lambda over D.
 * For a feed off the focus, it also builds a second field with that feed moved to the focus, to
 * measure scan loss, and fills a ScannedBeam; feeds at the focus only record their peak. Adjacent
 * feeds' fields are then bisected for their crossover, and optional grids are sampled for the CSV.
 * placementProblem separately checks a feed's offset against the lens outline.
 */
#include "pipeline/scanned_beam.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "physical_optics/pattern_figures.h"
#include "radiation/design_patterns.h"

namespace pipeline {
namespace {

using physical_optics::Vec3;

constexpr double DEG = std::numbers::pi / 180.0;

double db(double ratio) { return 10.0 * std::log10(ratio); }

physical_optics::FeedPlacement placementOf(const radiation::Feed& feed) {
  return {feed, Vec3{feed.offset[0], feed.offset[1], feed.offset[2]}, feed.phaseCentreE, feed.phaseCentreH, {}};
}

radiation::Feed atFocus(radiation::Feed feed) {
  // Returns a copy with no offset and no phase-centre shifts, used as the reference beam against
  // which scan loss is measured.
  feed.offset = {};
  feed.phaseCentreE = feed.phaseCentreH = 0.0;
  return feed;
}

physical_optics::PoRequest poRequest(const lens::LensRequest& lens, const radiation::AnalysisRequest& request,
                                     const radiation::Feed& feed, int threads) {
  physical_optics::PoRequest po;
  po.lens = lens;
  po.feed = placementOf(feed);
  po.wavelength = radiation::wavelengthInUnits(request);
  po.lossTangent = request.lossTangent;
  po.matching = request.matching;
  po.threads = threads;
  return po;
}

double coDbi(const physical_optics::PoFarField& field, Vec3 direction) {
  double theta = 0.0, phi = 0.0;
  physical_optics::anglesOf(direction, theta, phi);
  // The angles from anglesOf are in degrees here and are turned back into radians for field.at;
  // the result is the co-polar power in dBi.
  return physical_optics::toDbi(std::norm(field.at(theta * DEG, phi * DEG).co));
}

// A point of the great circle from p towards the unit u (u across p), t radians along.
Vec3 along(Vec3 p, Vec3 u, double t) { return std::cos(t) * p + std::sin(t) * u; }

// The step of the figures' cuts: a tenth of lambda / D.
double cutStepRad(const physical_optics::PoFarField& field) {
  // For example, a wavelength of 10 and an aperture of 200 give 0.1 × 0.05 = 0.005 rad.
  return 0.1 * field.wavelength() / field.apertureDiameter();
}

// The highest local maximum along the great circle from the peak through the
// axis, beyond the first null, over the peak.
std::optional<double> comaLobeDb(const physical_optics::PoFarField& field, Vec3 peak, double peakDbi) {
  // Takes the part of the axis orthogonal to the peak and normalises it. That part is zero for a
  // peak on the axis, so this function is called only for off-axis beams.
  const Vec3 towardsAxis = physical_optics::unit(Vec3{0, 0, 1} - peak.z * peak);
  const double step = cutStepRad(field);
  // A quarter turn in cut steps: 0.005 rad steps give 315 of them, plus the peak itself.
  const int count = static_cast<int>(std::ceil(90.0 * DEG / step));
  std::vector<double> levels;
  levels.reserve(count + 1);
  for (int i = 0; i <= count; ++i) levels.push_back(coDbi(field, along(peak, towardsAxis, i * step)));
  // Walks out from the peak to the first local minimum, the null, where a sample is no higher than
  // the one before and lower than the next; lobes are sought only beyond it.
  std::size_t i = 1;
  while (i + 1 < levels.size() && !(levels[i] <= levels[i - 1] && levels[i] < levels[i + 1])) ++i;
  std::optional<double> highest;
  for (++i; i + 1 < levels.size(); ++i) {
    // Keeps the strict local maxima past the null; the highest, taken relative to the peak, is the
    // coma lobe, and finding none leaves the result empty.
    if (levels[i] >= levels[i - 1] && levels[i] > levels[i + 1]) highest = std::max(highest.value_or(-1e300), levels[i]);
  }
  if (highest) *highest -= peakDbi;
  return highest;
}

// The cuts through the peak, each from the peak out to 90 deg: the E-plane
// towards e1, the H-plane across it, the cross-polar half-way between.
radiation::PatternCuts cutsThroughPeak(const physical_optics::PoFarField& field, Vec3 peak, double stepDeg) {
  const Vec3 x{1, 0, 0};
  // Projecting x off the peak makes e1 the x-polarised E direction at the peak and e2 = peak × e1
  // the H direction; the cross-polar cut runs 45 deg between them.
  const Vec3 e1 = physical_optics::unit(x - peak.x * peak);
  const Vec3 e2 = physical_optics::cross(peak, e1);
  const Vec3 diagonal = physical_optics::unit(e1 + e2);
  radiation::PatternCuts cuts;
  cuts.thetaDeg = radiation::thetaGrid(stepDeg);
  // Each t is an angle away from the peak along the cut, not from the axis, and each level is
  // floored at GAIN_FLOOR_DBI.
  for (const double t : cuts.thetaDeg) {
    const auto value = [&](Vec3 towards) {
      double theta = 0.0, phi = 0.0;
      physical_optics::anglesOf(along(peak, towards, t * DEG), theta, phi);
      return field.at(theta * DEG, phi * DEG);
    };
    const auto level = [](double power) { return std::max(radiation::GAIN_FLOOR_DBI, physical_optics::toDbi(power)); };
    cuts.ePlaneDbi.push_back(level(std::norm(value(e1).co)));
    cuts.hPlaneDbi.push_back(level(std::norm(value(e2).co)));
    cuts.cross45Dbi.push_back(level(std::norm(value(diagonal).cross)));
  }
  return cuts;
}

double realisedGainDbi(const physical_optics::PoFarField& field, double directivityDbi) {
  // Adds the radiated-to-feed power ratio in dB: a ratio of 0.8 takes about 0.97 dB off the
  // directivity.
  return directivityDbi + db(field.powers().radiated / field.powers().feed);
}

// The grid the figures are found on: at most 1 deg, half of lambda / D, at least 0.1 deg.
double figuresGridStepDeg(const physical_optics::PoFarField& field) {
  // For example, a lambda/D of 0.05 gives 1.43 deg, which is clamped to 1, while 0.005 gives about
  // 0.143 deg.
  return std::clamp(0.5 * field.wavelength() / field.apertureDiameter() / DEG, 0.1, 1.0);
}

// A cut's peak sidelobe, in dB under the peak: the highest sample beyond the
// first minimum past half power, and never below the cut's first sidelobe
// (refined off the samples); none when the cut has no minimum.
std::optional<double> cutPeakSidelobe(const std::vector<double>& dbi, double peakDbi,
                                      std::optional<double> firstSidelobeDb) {
  // 3.0103 dB is half power (10 log10 2). The scan first passes half power, then runs down the
  // slope to the first minimum, and the peak sidelobe is the highest sample after that minimum.
  std::size_t i = 0;
  while (i < dbi.size() && dbi[i] > peakDbi - 3.0103) ++i;
  while (i + 1 < dbi.size() && dbi[i + 1] <= dbi[i]) ++i;
  // A cut that falls to its end without rising has no minimum, so only the first sidelobe remains.
  if (i + 1 >= dbi.size()) return firstSidelobeDb;
  const double highest = *std::max_element(dbi.begin() + static_cast<std::ptrdiff_t>(i) + 1, dbi.end()) - peakDbi;
  return firstSidelobeDb ? std::max(highest, *firstSidelobeDb) : highest;
}

ScannedBeam beamOf(const physical_optics::PoFarField& field, const physical_optics::PatternGrid& grid,
                   const radiation::Feed& feed, double focusGainDbi, const ScanRequest& scan) {
  const physical_optics::PatternFigures f = physical_optics::patternFigures(grid, field);
  ScannedBeam beam;
  beam.peakThetaDeg = f.peakThetaDeg;
  beam.peakPhiDeg = f.peakPhiDeg;
  beam.directivityDbi = f.peakDbi;
  beam.gainDbi = realisedGainDbi(field, f.peakDbi);
  // Power on the lens over feed power in dB, which is the share of the feed's power that the lens
  // intercepts.
  beam.spilloverDb = db(field.powers().onLens / field.powers().feed);
  // Positive when the off-focus beam is weaker than the same feed at the focus.
  beam.scanLossDb = focusGainDbi - beam.gainDbi;
  const double lateral = std::hypot(feed.offset[0], feed.offset[1]);
  // The feed's angle seen from the axis at the focal distance: a lateral offset of 10 at a focal
  // distance of 100 gives about 5.71 deg.
  beam.feedAngleDeg = std::atan2(lateral, scan.focalDistance) / DEG;
  // Set only with a lateral offset, since an axial-only offset has a feed angle of 0 and the
  // factor would divide by it.
  if (lateral > 0.0) beam.deviationFactor = beam.peakThetaDeg / beam.feedAngleDeg;
  beam.hpbwEDeg = f.hpbwEDeg;
  beam.hpbwHDeg = f.hpbwHDeg;
  beam.firstSidelobeEDb = f.firstSidelobeEDb;
  beam.firstSidelobeHDb = f.firstSidelobeHDb;
  beam.peakSidelobeDb = f.peakSidelobeDb;
  beam.crossPeakDb = f.crossPeakDb;
  // Off the axis: further from it than a hundredth of the narrower beamwidth.
  const double width = std::min(f.hpbwEDeg.value_or(90.0), f.hpbwHDeg.value_or(90.0));
  // Beamwidths of 3 and 4 deg give a threshold of 0.03 deg. A missing beamwidth counts as 90 deg
  // (a threshold of 0.9), and the threshold is never under 0.001 deg.
  beam.offAxis = beam.peakThetaDeg > std::max(1e-3, 0.01 * width);
  const Vec3 peak = physical_optics::direction(f.peakThetaDeg * DEG, f.peakPhiDeg * DEG);
  if (beam.offAxis) beam.comaLobeDb = comaLobeDb(field, peak, f.peakDbi);
  // On a coarse grid the coma lobe may merge with the main beam's shoulder;
  // it is a lobe outside the beam all the same.
  if (beam.comaLobeDb && (!beam.peakSidelobeDb || *beam.comaLobeDb > *beam.peakSidelobeDb)) {
    beam.peakSidelobeDb = beam.comaLobeDb;
  }
  // Cuts and their figures are made only when a cut step is asked for.
  if (scan.cutStepDeg) {
    beam.cuts.cuts = cutsThroughPeak(field, peak, *scan.cutStepDeg);
    radiation::PatternFigures& c = beam.cuts.figures;
    c.directivityDbi = f.peakDbi;
    c.apertureDiameter = field.apertureDiameter();
    // Directivity over (pi D / lambda)^2: a D/lambda of 20 gives about 3948, so 30 dBi (1000)
    // yields about 0.253.
    c.taperEfficiency = std::pow(10.0, f.peakDbi / 10.0) /
                        std::pow(std::numbers::pi * field.apertureDiameter() / field.wavelength(), 2.0);
    c.hpbwEDeg = f.hpbwEDeg;
    c.hpbwHDeg = f.hpbwHDeg;
    c.sidelobeEDb = f.firstSidelobeEDb;
    c.sidelobeHDb = f.firstSidelobeHDb;
    c.peakSidelobeEDb = cutPeakSidelobe(beam.cuts.cuts.ePlaneDbi, f.peakDbi, c.sidelobeEDb);
    c.peakSidelobeHDb = cutPeakSidelobe(beam.cuts.cuts.hPlaneDbi, f.peakDbi, c.sidelobeHDb);
    c.crossPeakDb = f.crossPeakDb;
  }
  return beam;
}

// Where the two beams' co-polar patterns cross between their peaks.
Crossover crossoverOf(const physical_optics::PoFarField& a, Vec3 peakA, double dbiA,
                      const physical_optics::PoFarField& b, Vec3 peakB, double dbiB) {
  Crossover crossover;
  const double angle = std::acos(std::clamp(physical_optics::dot(peakA, peakB), -1.0, 1.0));
  // Coincident peaks leave no arc to search.
  if (angle < 1e-9) return crossover;
  const Vec3 towards = physical_optics::unit(peakB - physical_optics::dot(peakA, peakB) * peakA);
  const auto difference = [&](double t) {
    const Vec3 d = along(peakA, towards, t);
    return coDbi(a, d) - coDbi(b, d);
  };
  double low = 0.0, high = angle;
  // A must be the higher pattern at its own peak and B at its own; otherwise no crossing is
  // bracketed, and the caller tries the pair the other way round.
  if (!(difference(low) > 0.0 && difference(high) < 0.0)) return crossover;
  // Sixty halvings narrow the bracket to angle / 2^60, below what a double resolves in the angle.
  for (int i = 0; i < 60; ++i) {
    const double middle = 0.5 * (low + high);
    (difference(middle) > 0.0 ? low : high) = middle;
  }
  // The level is read from A's pattern at the crossing, relative to the higher of the two peak
  // directivities.
  crossover.levelDb = coDbi(a, along(peakA, towards, low)) - std::max(dbiA, dbiB);
  return crossover;
}

}  // namespace

bool anyFeedOffFocus(const radiation::AnalysisRequest& request) {
  return std::any_of(request.feeds.begin(), request.feeds.end(), [](const auto& f) { return !f.atFocus(); });
}

std::vector<double> gridThetas(double stepDeg) { return radiation::thetaGrid(stepDeg); }

std::vector<double> gridPhis(double stepDeg) {
  std::vector<double> phis;
  // Phis run from 0 to just under 360: a step of 1 gives 0 to 359, and the 1e-9 keeps 360 itself
  // out despite rounding. The step must be positive for the loop to end.
  for (long i = 0; i * stepDeg < 360.0 - 1e-9; ++i) phis.push_back(i * stepDeg);
  return phis;
}

ScanAnalysis scanAnalysis(const lens::LensRequest& lens, const radiation::AnalysisRequest& request,
                          const ScanRequest& scan) {
  ScanAnalysis out;
  std::vector<physical_optics::PoFarField> fields;
  std::vector<Vec3> peaks;
  std::vector<double> peakDbi;
  for (const radiation::Feed& feed : request.feeds) {
    // Checked before each feed; throwing radiation::Stopped abandons the whole analysis.
    if (request.stopRequested && request.stopRequested()) throw radiation::Stopped();
    auto& field = fields.emplace_back(poRequest(lens, request, feed, scan.threads));
    if (!field.problem().empty()) {
      // A field's problem ends the analysis at once, returning its text with only the earlier
      // feeds' beams and no crossovers.
      out.problem = field.problem();
      return out;
    }
    const double step = figuresGridStepDeg(field);
    const auto grid = physical_optics::patternGrid(field, gridThetas(step), gridPhis(step), scan.threads);
    std::optional<ScannedBeam> beam;
    if (!feed.atFocus()) {
      const physical_optics::PoFarField focused(poRequest(lens, request, atFocus(feed), scan.threads));
      // The reference gain is taken straight along the axis (theta 0), not at the grid's peak.
      const double focusDbi = physical_optics::toDbi(focused.at(0.0, 0.0).directivity());
      beam = beamOf(field, grid, feed, realisedGainDbi(focused, focusDbi), scan);
      peaks.push_back(physical_optics::direction(beam->peakThetaDeg * DEG, beam->peakPhiDeg * DEG));
      peakDbi.push_back(beam->directivityDbi);
    } else {
      // A feed at the focus gets no ScannedBeam (nullopt in beams), only its peak for the
      // crossovers.
      const auto f = physical_optics::patternFigures(grid, field);
      peaks.push_back(physical_optics::direction(f.peakThetaDeg * DEG, f.peakPhiDeg * DEG));
      peakDbi.push_back(f.peakDbi);
    }
    out.beams.push_back(std::move(beam));
    if (scan.gridStepDeg) {
      out.grids.push_back(
          physical_optics::patternGrid(field, gridThetas(*scan.gridStepDeg), gridPhis(*scan.gridStepDeg), scan.threads));
    }
  }
  for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
    // Pairs adjacent feeds in request order; fields, peaks and peakDbi share one index per feed.
    Crossover c = crossoverOf(fields[i], peaks[i], peakDbi[i], fields[i + 1], peaks[i + 1], peakDbi[i + 1]);
    if (!c.levelDb) {  // the second beam's pattern may be the higher at the first peak
      c = crossoverOf(fields[i + 1], peaks[i + 1], peakDbi[i + 1], fields[i], peaks[i], peakDbi[i]);
    }
    // The pair is named in feed order even when its crossing was found the other way round.
    c.first = i;
    c.second = i + 1;
    out.crossovers.push_back(c);
  }
  return out;
}

std::string placementProblem(const lens::Design& design, const radiation::Feed& feed) {
  const double rho = std::hypot(feed.offset[0], feed.offset[1]), z = feed.offset[2];
  const auto& s = design.samples;
  // A lens with no samples gives no problem.
  if (s.empty()) return {};
  double lowest = s.front().z1, widest = 0.0;
  for (const lens::Sample& p : s) {
    lowest = std::min({lowest, p.z1, p.z2});
    widest = std::max({widest, p.r1, p.r2});
  }
  // A feed below the lens's lowest point or outside its widest radius is clear of it.
  if (z < lowest || rho > widest) return {};
  // The feed-side face's height at rho (linear between samples); beyond its rim, the rim band.
  for (std::size_t i = 1; i < s.size(); ++i) {
    // The first segment whose feed-face radius reaches rho decides, and a z at or beyond the face
    // there is refused.
    if (rho > s[i].r1) continue;
    const double t = (rho - s[i - 1].r1) / (s[i].r1 - s[i - 1].r1);
    const double face = s[i - 1].z1 + t * (s[i].z1 - s[i - 1].z1);
    return z >= face ? "an offset in front of the lens's feed-side face is expected (the feed would lie inside or "
                       "behind the lens)"
                     : "";
  }
  // Past the feed-side rim, a feed below both rim heights is in front of the rim band; otherwise
  // it lies within the outline.
  if (z < std::min(s.back().z1, s.back().z2)) return {};
  return "an offset outside the lens is expected (the feed would lie within the lens's outline by its rim)";
}

}  // namespace pipeline
