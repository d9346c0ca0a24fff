// The synthesis of the unspecified face: derived quantities, the sample count,
// the specified face's points and normals, and the sample loop that fills the
// design table. No records are read or written here.
#pragma once

#include <cstdint>

#include "dialogue_design/lens_profile.h"
#include "optics/ray_kernel.h"

namespace dialogue_design {

// The answers of the design dialogue.
struct DesignParameters {
  int32_t side = 1;         // 1 inner (feed) face given, 2 outer (radiation) face given
  int32_t surfaceType = 1;  // 1 flat, 2 sphere centre at or before the rim, 3 beyond it
  float epsilon = 0.0f;     // dielectric constant
  float R = 0.0f;           // lens radius
  float D = 0.0f;           // axial position of the given face's rim
  float T = 0.0f;           // edge thickness along the ray
  float C = 0.0f;           // feed to sphere centre (spherical faces only)
};

struct DerivedQuantities {
  float n = 0.0f;   // refractive index
  float Rs = 0.0f;  // sphere radius (spherical faces only)
  float F = 0.0f;   // edge ray length in air
  float Tc = 0.0f;  // centre thickness, the first sample's starting path length
  float P = 0.0f;   // path measure every ray must meet
};

DerivedQuantities deriveQuantities(const DesignParameters& lens);

// N = R/h + 1.4 truncated towards zero. A value below 1 or not a number gives 0;
// one beyond the tables' capacity gives MAX_SAMPLES + 1.
int32_t sampleCount(float R, float h);

// A point of the given face at radius r, with its unit normal pointing into the
// dielectric.
struct FacePoint {
  float z = 0.0f;
  float r = 0.0f;
  optics::Vec3 normal;
};
FacePoint givenFacePoint(const DesignParameters& lens, float Rs, float r);

struct SynthesisResult {
  int32_t samples = 0;     // samples traced and stored, from the axis outward
  bool converged = false;  // false when sample samples+1 did not converge
};

// Traces samples 1..N with step h, carrying the path length from sample to
// sample; stores each converged sample in the profile (entries N+i-1 and
// N-i+1), the half tables and pathLength(i). Stops at the first sample that
// does not converge. Sets the profile's N and the half tables' side and type.
// An N beyond MAX_SAMPLES traces nothing and reports no convergence.
SynthesisResult synthesize(const DesignParameters& lens, const DerivedQuantities& derived, float h,
                           int32_t N, LensProfile& profile, HalfTables& half, Samples& pathLength);

}  // namespace dialogue_design
