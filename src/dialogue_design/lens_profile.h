// The design table the main loop owns, and the design's own half tables.
#pragma once

#include <cstdint>

#include "numeric/one_based.h"

namespace dialogue_design {

inline constexpr int32_t MAX_SAMPLES = 3501;           // samples from the axis to the rim
inline constexpr int32_t MAX_ENTRIES = 2 * MAX_SAMPLES - 1;  // mirrored meridian section

// Each design writes the entries it uses before anything reads them.
using Entries = numeric::Array1<float, MAX_ENTRIES, numeric::Init::Unset>;
using Samples = numeric::Array1<float, MAX_SAMPLES, numeric::Init::Unset>;

// The meridian section in 2N-1 entries mirrored about entry N (the axis):
// entry N+i-1 holds sample i, entry N-i+1 its mirror with negated radii.
struct LensProfile {
  float epsilon = 0.0f;  // dielectric constant
  float R = 0.0f;        // lens radius
  float D = 0.0f;        // edge distance from the feed
  int32_t N = 0;         // radial samples
  int32_t FAIL = 0;      // 1 when the synthesis did not converge
  Entries R1, Z1, R2, Z2;
};

// Unmirrored samples i = 1..N from the axis to the rim, for the tor export.
struct HalfTables {
  Samples z1, r1, z2, r2;
  int32_t side = 1;         // 1 inner face specified, 2 outer face specified
  int32_t surfaceType = 1;  // 1 flat, 2 sphere centre at or before the rim, 3 beyond it
};

}  // namespace dialogue_design
