// The radiation budget of a lens for one or more feeds: each feed's power
// carried ray by ray through both faces (Fresnel, optional matching layers,
// dielectric loss) onto the aperture plane, and the figures an antenna
// engineer adds to a link budget. Numbers in, values out; no I/O, no globals:
// safe to call from many threads at once (with a stop check that is).
//
// The lens is re-synthesised for the analysis on a sampling of its own,
// doubled until no budget figure moves by more than the tolerance; the
// sampling of the files the user asks for plays no part.
//
// Budget terms, each 10 log10 of a power ratio (0 or negative):
//   taper       aperture efficiency of the transmitted field, amplitude and
//               polarisation: |int E_x dA|^2 / (A int |E|^2 dA)
//   spillover   feed power on the lens over the feed power on the whole sphere
//   reflection  power through both faces over the power on the lens
//   dielectric  power out of the lens over the power through both faces
//   total       their sum
// directivity = 10 log10((pi d / lambda)^2) + taper (d the aperture diameter);
// realised gain = directivity + spillover + reflection + dielectric (the feed's
// own mismatch is not counted). Both need a frequency and a unit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lens/lens_synthesis.h"
#include "radiation/aperture_field.h"
#include "radiation/feed.h"
#include "radiation/stop_check.h"

namespace radiation {

enum class Matching { None, Inner, Outer, Both };

struct AnalysisRequest {
  std::vector<Feed> feeds;
  std::optional<double> frequencyGHz;   // with metresPerUnit: directivity, gain, layer thickness
  std::optional<double> metresPerUnit;  // metres in one length unit of the design
  double lossTangent = 0.0;             // above 0 needs the frequency and the unit
  Matching matching = Matching::None;
  bool wantField = true;                // the aperture field for a pattern; a sweep may skip it
  int64_t minimumFieldSamples = 0;      // the field on at least this many radii
  double toleranceDb = 0.001;           // largest change of any figure on doubling the sampling
  StopCheck stopRequested;              // asked between samplings and feeds; true throws Stopped
};

struct BudgetDb {
  double taper = 0.0, spillover = 0.0, reflection = 0.0, dielectric = 0.0, total = 0.0;
};

struct FeedAnalysis {
  Feed feed;
  BudgetDb budgetDb;
  // The feed's illumination alone, as if the faces let everything through
  // (the dialogue's figures): its taper loss, strongest over weakest aperture
  // density (infinite where the density reaches 0), and taper + spillover.
  double illuminationTaperDb = 0.0;
  double apertureTaperDb = 0.0;
  double illuminationEfficiencyDb = 0.0;
  std::optional<double> directivityDbi;  // with a frequency and a unit
  std::optional<double> gainDbi;
  ApertureField field;                   // transmitted field, rho in design units (empty unless wanted)
};

// The quarter-wave layer of --matching.
struct MatchingLayer {
  double permittivity = 0.0;        // sqrt(eps)
  std::optional<double> thickness;  // quarter of the wavelength in the layer, design units (needs a frequency)
};

struct Analysis {
  std::string failure;                  // why there is no analysis (no lens, ...); empty when analysed
  std::vector<FeedAnalysis> feeds;      // in the order asked
  std::vector<std::string> warnings;    // one line each, without a prefix
  double edgeAngleDeg = 0.0;            // subtended half-angle at the feed
  double diameter = 0.0;                // aperture diameter, design units
  int64_t samples = 0;                  // radii of the analysis sampling
  bool converged = false;               // the tolerance was met before the largest sampling
  std::optional<MatchingLayer> layer;

  bool ok() const { return failure.empty(); }
};

Analysis analyse(const lens::LensRequest& lens, const AnalysisRequest& request);

}  // namespace radiation
