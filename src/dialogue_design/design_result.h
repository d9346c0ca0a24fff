// What one design yields: its parameters, the derived values, every sample of
// both faces with its path length, and, when it stopped early, where and why.
// The table records, the plots, the picture, the export and the aperture
// analysis all read it.
#pragma once

#include <cstdint>
#include <optional>

#include "dialogue_design/lens_profile.h"
#include "dialogue_design/synthesis.h"

namespace dialogue_design {

// Why a sample could not be traced, where it can be told.
// The path correction converges only where 0 < dE/dt < 2; on the axis
// dE/dt = n - 1, so there the dielectric constant alone decides.
enum class FailureCause {
  Unknown,
  DielectricDiverges,  // on the axis the correction grows or stays instead of shrinking
  DielectricTooSlow,   // on the axis it shrinks, but too slowly to meet the tolerance
  IterationDiverges,   // the same away from the axis, where the face's slope counts too
  IterationTooSlow,
  BeyondSphere,  // the sample's radius exceeds the sphere of the given face
};

struct DesignFailure {
  int32_t sample = 0;   // the sample that was not traced (1 on the axis)
  float radius = 0.0f;  // its radius on the given face
  FailureCause cause = FailureCause::Unknown;
};

// The first sample whose face the feed sees from behind: the face is hidden
// from the feed beyond it, so the lens cannot be built as designed.
struct HiddenFace {
  int32_t sample = 0;
  float radius = 0.0f;  // radius of the feed-side face at that sample
};

struct DesignResult {
  // The tables are written sample by sample before anything reads them, and a
  // result lives for the whole run: they are not zeroed when it is made.
  DesignResult() {}

  DesignParameters lens;
  DerivedQuantities derived;
  float h = 0.0f;      // radial step of the given face
  int32_t N = 0;       // samples planned, from the axis to the rim
  int32_t traced = 0;  // samples traced and stored, 1..traced
  LensProfile profile;  // the mirrored meridian section (plots, picture, aperture)
  HalfTables half;      // both faces from the axis to the rim (export)
  Samples pathLength;   // path length inside the lens of each sample
  std::optional<DesignFailure> failure;
  std::optional<HiddenFace> hidden;
  bool exportWanted = false;  // the tor export was asked for

  bool converged() const { return !failure.has_value(); }
};

// Traces every sample of the design whose lens, derived values, h and N are
// set; fills the tables, the traced count, the failure with its cause and the
// first hidden sample. Reads and writes no records.
void traceDesign(DesignResult& result);

// Why sample `sample` (radius (sample-1)h on the given face) could not be
// traced: the rate dE/dt at which the path measure answers a change of path
// length decides whether the correction, which adds the whole residual,
// can converge (0 < dE/dt < 2) and how fast.
FailureCause failureCause(const DesignParameters& lens, const DerivedQuantities& derived, float h,
                          int32_t sample, float startingPath);

// The first traced sample that the feed sees from behind, if any: on a given
// inner face where the cosine of incidence is zero or negative; on a
// synthesised inner face where the feed angle stops growing from one sample
// to the next.
std::optional<HiddenFace> firstHiddenSample(const DesignResult& result);

}  // namespace dialogue_design
