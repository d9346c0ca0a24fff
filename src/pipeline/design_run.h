// A design request carried out: the dimensions solved, the lens sampled to
// its rim, its figures, and, for the feeds asked for, the radiation budget and
// the far-field cuts. Numbers in, values out; safe on many threads at once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lens/dimensions.h"
#include "lens/lens_synthesis.h"
#include "pipeline/design_request.h"
#include "pipeline/scanned_beam.h"
#include "radiation/analysis.h"
#include "radiation/design_patterns.h"

namespace pipeline {

struct DesignRun {
  int64_t samples = 0;                        // the sampling of the solved lens
  std::string noLens;                         // why no lens has the dimensions asked for; empty when solved
  std::optional<Refusal> sampling;            // the sampling refused for the solved radius, or the
                                              // far field for the aperture's size in wavelengths
  std::optional<lens::Design> design;         // sampled to its rim (may be incomplete)
  std::optional<lens::Dimensions> dimensions; // of a complete design
  lens::PartRim part;                         // the part's rim band and flange, of a complete design
  std::optional<radiation::Analysis> analysis;  // when asked for, of a complete design
  radiation::DesignPatterns patterns;         // per feed, with a frequency, a unit and a step
  ScanAnalysis scan;                          // physical optics, when a feed is off the focus or a grid is asked for

  bool complete() const { return design && design->complete(); }
  // Analysed where asked, and without failure.
  bool analysed() const { return !analysis || analysis->ok(); }
};

// The part's volume: the lens's with its rim band and flange.
double partVolumeOf(const DesignRun& run);

// When the radiation analysis runs: when the request asks for it (a feed,
// a JSON document), or always (a sweep's row, which fails where it fails).
enum class Analyse { WhenAsked, Always };

// A feed off the focus (or with phase centres) has its directivity, gain,
// spillover and cuts from physical optics; a feed at the focus keeps the
// aperture integral's. A feed inside or behind the lens is refused
// (`sampling`, naming --feed-offset).
DesignRun run(const DesignRequest& request, Analyse analyse = Analyse::WhenAsked);

// Whether the run's figures of that feed come from physical optics.
bool byPhysicalOptics(const DesignRun& run, std::size_t feed);

// The reason a run has no figures (no lens, too few samples, no budget), or
// empty when it has them.
std::string failureOf(const DesignRun& run);

// Every how many samples the drawings show a ray: the request's, or about ten rays.
int64_t rayStepOf(const DesignRequest& request, const lens::Design& design);

// What is added to every z of the solids and outlines: 0 with the origin at
// the feed; with the origin at the vertex, minus the lowest z of the part
// (its least distance along the axis from the feed, over both faces and the
// rim), so that the part starts at z = 0 and lies on the positive side. For
// a feed-side face bulging towards the feed that is its vertex on the axis;
// for one hollowed towards the lens, its rim.
double axialShiftOf(const DesignRequest& request, const lens::Design& design);

// The chordal tolerance of meshes and drawings, in the design's unit: the
// one given, else 1e-4 of the aperture diameter.
double chordalToleranceOf(const DesignRequest& request, const lens::Dimensions& dimensions);

// The lens's overall size: the larger of its diameter and its length along
// the axis.
double overallSizeOf(const lens::Design& design);

}  // namespace pipeline
