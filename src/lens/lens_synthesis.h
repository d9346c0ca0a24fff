// A lens for any dielectric constant above 1, in double precision: the path
// condition and ray routines of the dialogue's design, with each sample's path
// length found by a safeguarded root finder instead of the unit-gain
// correction. Numbers in, a design out; nothing here reads or writes files.
//
// Geometry as in the dialogue: the feed at the origin, z along the axis
// towards the radiation side, r the distance from the axis, every length in the
// user's unit. The path measure E = n*t + L1 + D - z2 must equal
// P = F + n*T for every sample (F the edge ray, T the edge thickness).
//
// Double precision: the root finder meets the path condition to about 1e-12 of
// the path target, and the aperture analysis differentiates the mapping from
// feed angle to aperture radius, which single precision leaves noisy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lens {

enum class Side { Inner, Outer };      // the face that is given: towards the feed, or away
enum class Surface { Flat, Sphere };   // the given face's shape

struct LensRequest {
  Side side = Side::Inner;
  Surface surface = Surface::Flat;
  double epsilon = 0.0;        // dielectric constant, above 1
  double radius = 0.0;         // R: rim radius of the given face
  double edgeDistance = 0.0;   // D: axial position of the given face's rim
  double edgeThickness = 0.0;  // T: sets the path target P = F + n*T (not the rim ray's length)
  double center = 0.0;         // C: feed to sphere centre on the axis (sphere only)
};

struct Derived {
  double n = 0.0;             // refractive index
  double sphereRadius = 0.0;  // Rs (sphere only)
  double edgeRay = 0.0;       // F: feed to the given face's rim
  double pathTarget = 0.0;    // P
  bool centreBeyondRim = false;  // sphere with C > D: the cap on the feed's side of the centre
};

Derived derive(const LensRequest& request);

// One sample: feed-side point, radiation-side point, path length in the lens,
// feed angle atan2(r1, z1) in radians.
struct Sample {
  double z1 = 0.0, r1 = 0.0, z2 = 0.0, r2 = 0.0, pathLength = 0.0, feedAngle = 0.0;
};

// Why no lens exists at a sample.
enum class Failure {
  None,
  BeyondSphere,          // the sample's radius exceeds the sphere's: no face point
  FaceAtFeed,            // a face point at the feed itself
  HiddenFromFeed,        // the feed ray meets the given feed-side face from behind
  ParallelToAxis,        // the given radiation-side face is parallel to the axis
  FacesCross,            // even a path length of 0 overshoots the path target
  NoPathLength,          // no path length meets the path condition
  ReflectedAtRadiationFace,  // the ray inside cannot leave the radiation-side face along the axis
  ReflectedAtFeedFace,       // the feed ray cannot be turned into the path inside the lens
};

// One line saying what the failure means.
std::string describe(Failure failure);

struct Design {
  LensRequest request;
  Derived derived;
  double step = 0.0;
  int64_t plannedSamples = 0;
  std::vector<Sample> samples;  // from the axis outward; on failure those before it
  Failure failure = Failure::None;
  int64_t failedSample = 0;     // 1-based
  double failedRadius = 0.0;    // radius of the given face point at the failed sample

  bool complete() const { return failure == Failure::None; }
};

// Samples 1..count at radius (i-1)*step of the given face. Stops at the first
// sample where no lens exists.
Design synthesize(const LensRequest& request, double step, int64_t count);

// Samples 1..count (at least 2) spaced evenly from the axis to exactly the rim:
// radius R*(i-1)/(count-1) of the given face.
Design synthesizeToRim(const LensRequest& request, int64_t count);

// The least sample count from the axis to the rim whose spacing is at most
// `step` (a quotient within 1e-12 of a whole number counts as that number);
// 0 when it is not a number or beyond int64.
int64_t samplesToRim(double radius, double step);

// One sample at radius r of the given face, or why there is none.
struct SampleTrace {
  Sample sample;
  Failure failure = Failure::None;
};
SampleTrace traceSample(const LensRequest& request, double r);

}  // namespace lens
