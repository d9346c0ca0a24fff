// The figures of feeds placed off the focus, by physical optics
// (src/physical_optics): a feed off the focus, or with phase centres apart
// from its reference point, sends rays that leave the lens off the axis, which
// the aperture integral cannot follow. Numbers in, values out.
//
// Figures of a scanned beam (angles in degrees, levels in dB over the peak):
//   peak direction   theta, phi of the co-polar maximum on the sphere;
//   deviation factor the peak's angle over the feed's, atan(lateral offset /
//                    focal distance) (none without a lateral offset);
//   scan loss        the realised gain of the same feed at the focus (no
//                    offset, no phase centres) less this one's, both by
//                    physical optics;
//   coma lobe        the highest lobe on the side of the main beam towards
//                    the axis: the highest local maximum along the great
//                    circle from the peak through the axis, beyond the first
//                    null on that side, out to 90 deg from the peak (none for
//                    a beam on the axis);
//   crossover        of adjacent feeds (in the order given): the level where
//                    the two beams' co-polar patterns cross along the great
//                    circle through both peaks, under the higher of the peaks.
// Realised gain = 4 pi |F|^2 over the feed's whole power; the spillover is
// the feed's power outside the lens's shadow.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "lens/lens_synthesis.h"
#include "physical_optics/po_far_field.h"
#include "radiation/analysis.h"
#include "radiation/far_field.h"

namespace pipeline {

struct ScannedBeam {
  double peakThetaDeg = 0.0, peakPhiDeg = 0.0;
  bool offAxis = false;                        // the peak lies off the axis
  double directivityDbi = 0.0, gainDbi = 0.0;  // at the peak
  double spilloverDb = 0.0;
  double feedAngleDeg = 0.0;                   // atan(lateral offset / focal distance)
  std::optional<double> deviationFactor;
  double scanLossDb = 0.0;
  std::optional<double> hpbwEDeg, hpbwHDeg;
  std::optional<double> firstSidelobeEDb, firstSidelobeHDb, peakSidelobeDb, comaLobeDb, crossPeakDb;
  radiation::FarField cuts;                    // the cuts through the peak, as --pattern writes them
};

struct Crossover {
  std::size_t first = 0, second = 0;  // feeds, 0-based
  std::optional<double> levelDb;      // none when the peaks coincide or the patterns do not cross
};

// One pattern grid per feed, over the forward hemisphere.
struct ScanAnalysis {
  std::vector<std::optional<ScannedBeam>> beams;  // per feed; none for a feed at the focus
  std::vector<Crossover> crossovers;              // with several feeds
  std::vector<physical_optics::PatternGrid> grids;  // per feed, when a grid is asked for
  std::string problem;                            // why physical optics could not run; empty when it ran
  bool ran() const { return !beams.empty() && problem.empty(); }
};

struct ScanRequest {
  double focalDistance = 0.0;             // feed to the feed-side vertex, design units
  std::optional<double> cutStepDeg;       // the --pattern cuts' step; none: no cuts
  std::optional<double> gridStepDeg;      // the pattern grid's step; none: no grid
  int threads = 1;
};

// True when any feed is off the focus (or has phase centres): then the scan
// analysis runs.
bool anyFeedOffFocus(const radiation::AnalysisRequest& request);

// The theta and phi angles of a grid over the forward hemisphere at a step in (0, 90].
std::vector<double> gridThetas(double stepDeg);
std::vector<double> gridPhis(double stepDeg);

// The analysis of every feed of the request (a frequency and a unit given).
ScanAnalysis scanAnalysis(const lens::LensRequest& lens, const radiation::AnalysisRequest& request,
                          const ScanRequest& scan);

// Why a feed's reference point lies inside or behind the lens (beyond the
// feed-side face at its radius, or within the outline of the rim band), or
// empty when it lies in front of it. Samples as lens::Design has them.
std::string placementProblem(const lens::Design& design, const radiation::Feed& feed);

}  // namespace pipeline
