/*
 * Builds a lens's second face from its given face, which is the feed-side face when the side is
 * Inner and the radiation-side face otherwise. For each radius, the code takes the given face's
 * point and inward normal and builds the kernel's ray through it. It then solves for the path
 * length t in the dielectric at which the path E(t) equals the target set by the rim ray. derive
 * supplies the index, sphere radius and path target that every trace reads. synthesizeAt walks the
 * radii in order, starting each root search from the previous sample's path length, and stops at
 * the first failure.
 */
#include "lens/lens_synthesis.h"

#include <algorithm>
#include <cmath>

#include "optics/ray_kernel.h"
#include "lens/safeguarded_root.h"

namespace lens {
namespace {

using Vec = optics::Vec3T<double>;

// A point of the given face at radius r with its unit normal pointing into the
// dielectric (towards +z on the feed-side face, -z on the radiation-side face).
struct FacePoint {
  double z = 0.0;
  double r = 0.0;
  Vec normal;
};

FacePoint givenFacePoint(const LensRequest& request, const Derived& derived, double r) {
  // The sign turns the normal into the dielectric: +z for a feed-side given face, -z for a
  // radiation-side one.
  const double sign = request.side == Side::Inner ? 1.0 : -1.0;
  FacePoint point;
  point.r = r;
  if (request.surface == Surface::Flat) {
    point.z = request.edgeDistance;
    // Component 1 carries z and component 2 carries r, as the flat case shows.
    point.normal(1) = sign;
    return point;
  }
  const double Rs = derived.sphereRadius;
  // The clamp keeps rounding just past the sphere's edge from giving a NaN; traceAt rejects radii
  // truly beyond it before this point.
  const double w = std::sqrt(std::max(0.0, Rs * Rs - r * r));
  point.normal(1) = sign * w / Rs;
  if (derived.centreBeyondRim) {
    // Both branches pass through the rim: with radius 3, edgeDistance 10 and center 6, Rs is 5, so
    // at r = 3 w is 4 and z = 6 + 4 = 10.
    point.z = request.center - w;
    point.normal(2) = -sign * r / Rs;
  } else {
    point.z = request.center + w;
    point.normal(2) = sign * r / Rs;
  }
  return point;
}

// The sample's path length, or the failure that leaves it without one.
struct Trace {
  Sample sample;
  Failure failure = Failure::None;
};

// f(t) = E(t) - P rises with t (dE/dt >= n - 1 > 0), so a root exists with
// t >= 0 only if f(0) <= 0; the upper end of the bracket is found by doubling.
template <class PathResidual>
double pathLength(PathResidual residual, double start, double scale, Failure& failure) {
  double slope = 0.0;
  // The slope written here is not used; only the sign and size of f(0) decide the case.
  const double atZero = residual(0.0, slope);
  if (!std::isfinite(atZero)) {
    failure = Failure::NoPathLength;
    return 0.0;
  }
  // The tolerance is relative to residualScale, so it stays meaningful whatever unit the lens is
  // designed in.
  const double tolerance = 1e-13 * scale;
  // Within rounding of 0 (an edge thickness of 0 at the rim) the faces meet.
  if (atZero > tolerance) {
    failure = Failure::FacesCross;
    return 0.0;
  }
  if (atZero >= -tolerance) return 0.0;
  // The bracket starts at the neighbour's path length when there is one, so a warm start usually
  // needs few or no doublings.
  double high = start > 0.0 ? start : scale;
  for (int doubling = 0; residual(high, slope) < 0.0; ++doubling) {
    // The 2000-doubling cap and the finiteness check stop the loop when f never turns
    // non-negative.
    if (doubling > 2000 || !std::isfinite(high)) {
      failure = Failure::NoPathLength;
      return 0.0;
    }
    high *= 2.0;
  }
  const double t = safeguardedRoot(residual, 0.0, high, start, tolerance);
  if (!std::isfinite(t)) failure = Failure::NoPathLength;
  return t;
}

Trace traceFromFeedSide(const LensRequest& request, const Derived& derived, const FacePoint& given,
                        double start, double scale) {
  const double n = derived.n, D = request.edgeDistance, P = derived.pathTarget;
  Trace trace;
  const auto ray = optics::feedSideRay<double>(given.z, given.r, n, given.normal);
  if (ray.L1 == 0.0) {
    trace.failure = Failure::FaceAtFeed;
    return trace;
  }
  if (!(optics::DOT(ray.S, given.normal) > 0.0)) {
    trace.failure = Failure::HiddenFromFeed;
    return trace;
  }
  double z2 = 0.0, r2 = 0.0;
  const auto residual = [&](double t, double& slope) {
    slope = optics::pathSlopeFromFeedSide(ray, n);
    return optics::pathFromFeedSide(ray, t, D, n, z2, r2) - P;
  };
  const double t = pathLength(residual, start, scale, trace.failure);
  if (trace.failure != Failure::None) return trace;
  // The residual's last call may have been at a different t, so z2 and r2 are recomputed at the
  // root.
  optics::pathFromFeedSide(ray, t, D, n, z2, r2);
  // Leaving along the axis needs n*cos(angle of the ray inside) > 1.
  if (!(n * ray.U(1) > 1.0)) trace.failure = Failure::ReflectedAtRadiationFace;
  trace.sample = {given.z, given.r, z2, r2, t, std::atan2(given.r, given.z)};
  return trace;
}

Trace traceFromRadiationSide(const LensRequest& request, const Derived& derived,
                             const FacePoint& given, double start, double scale) {
  const double n = derived.n, D = request.edgeDistance, P = derived.pathTarget;
  Trace trace;
  // A normal with no -z component cannot send a ray out along the axis, so no root is sought.
  if (!(given.normal(1) < 0.0)) {
    trace.failure = Failure::ParallelToAxis;
    return trace;
  }
  const auto ray = optics::radiationSideRay<double>(given.z, given.r, n, given.normal);
  double z1 = 0.0, r1 = 0.0, L1 = 0.0;
  const auto residual = [&](double t, double& slope) {
    const double E = optics::pathFromRadiationSide(ray, t, D, n, z1, r1, L1);
    slope = optics::pathSlopeFromRadiationSide(ray, n, z1, r1, L1);
    return E - P;
  };
  const double t = pathLength(residual, start, scale, trace.failure);
  if (trace.failure != Failure::None) return trace;
  // This call recomputes z1, r1 and L1 at the root, because both checks below read them.
  optics::pathFromRadiationSide(ray, t, D, n, z1, r1, L1);
  if (L1 == 0.0) {
    trace.failure = Failure::FaceAtFeed;
    return trace;
  }
  // The feed ray S must refract into the forward direction -U inside the
  // lens: n*cos(angle between them) > 1.
  // A feed ray against that direction meets the face from behind.
  const double cosine = -(z1 * ray.U(1) + r1 * ray.U(2)) / L1;
  if (!(cosine > 0.0)) {
    trace.failure = Failure::HiddenFromFeed;
  } else if (!(n * cosine > 1.0)) {
    trace.failure = Failure::ReflectedAtFeedFace;
  }
  trace.sample = {z1, r1, given.z, given.r, t, std::atan2(r1, z1)};
  return trace;
}

}  // namespace

Derived derive(const LensRequest& request) {
  Derived derived;
  derived.n = std::sqrt(request.epsilon);
  if (request.surface == Surface::Sphere) {
    const double offset = request.edgeDistance - request.center;
    // This is the sphere centred at (center, 0) through the rim point (edgeDistance, radius).
    derived.sphereRadius = std::sqrt(request.radius * request.radius + offset * offset);
    derived.centreBeyondRim = request.center > request.edgeDistance;
  }
  // edgeRay is the distance from the feed at the origin to the rim point (edgeDistance, radius).
  derived.edgeRay = std::sqrt(request.radius * request.radius + request.edgeDistance * request.edgeDistance);
  // The rim ray sets the target every ray must meet: it travels edgeRay in air, then edgeThickness
  // in a medium of index n.
  derived.pathTarget = derived.edgeRay + derived.n * request.edgeThickness;
  return derived;
}

std::string describe(Failure failure) {
  switch (failure) {
    case Failure::None: return "the lens exists";
    case Failure::BeyondSphere: return "the sample lies beyond the sphere of the given face";
    case Failure::FaceAtFeed: return "the face passes through the feed";
    case Failure::HiddenFromFeed: return "the feed-side face is hidden from the feed (met from behind)";
    case Failure::ParallelToAxis:
      return "the radiation-side face is parallel to the axis: no ray leaves it along the axis";
    case Failure::FacesCross:
      return "the faces cross: even a path length of 0 in the lens exceeds the path target";
    case Failure::NoPathLength: return "no path length in the lens meets the path condition";
    case Failure::ReflectedAtRadiationFace:
      return "total internal reflection: the ray cannot leave the radiation-side face along the axis";
    case Failure::ReflectedAtFeedFace:
      return "total internal reflection: the feed-side face cannot turn the feed ray into the lens";
  }
  // Reached only for a value outside the enumerators, since every named case returns above.
  return "unknown failure";
}

namespace {

// Residuals are judged against the lens's own size.
double residualScale(const LensRequest& request, const Derived& derived) {
  // The 1e-300 floor keeps the tolerance and the starting bracket above zero for a lens of zero
  // size.
  return std::max({std::fabs(derived.pathTarget), request.radius, 1e-300});
}

Trace traceAt(const LensRequest& request, const Derived& derived, double r, double start, double scale) {
  // Checked before givenFacePoint, whose clamp would otherwise quietly put such a radius on the
  // sphere's edge.
  if (request.surface == Surface::Sphere && r > derived.sphereRadius) {
    Trace trace;
    trace.failure = Failure::BeyondSphere;
    return trace;
  }
  const FacePoint given = givenFacePoint(request, derived, r);
  return request.side == Side::Inner ? traceFromFeedSide(request, derived, given, start, scale)
                                     : traceFromRadiationSide(request, derived, given, start, scale);
}

// Samples 1..count at the radii radiusOf(i).
template <class RadiusOf>
Design synthesizeAt(const LensRequest& request, double step, int64_t count, RadiusOf radiusOf) {
  Design design;
  design.request = request;
  design.derived = derive(request);
  design.step = step;
  design.plannedSamples = count;
  design.samples.reserve(static_cast<std::size_t>(std::max<int64_t>(count, 0)));
  const double scale = residualScale(request, design.derived);
  // Starting each root search from the neighbour's path length relies on the radii being visited
  // in increasing order.
  double start = 0.0;  // each sample starts from its neighbour's path length
  for (int64_t i = 1; i <= count; ++i) {
    const double r = radiusOf(i);
    const Trace trace = traceAt(request, design.derived, r, start, scale);
    // On a failure the samples traced so far are kept, and failedSample and failedRadius mark
    // where the walk stopped.
    if (trace.failure != Failure::None) {
      design.failure = trace.failure;
      design.failedSample = i;
      design.failedRadius = r;
      return design;
    }
    design.samples.push_back(trace.sample);
    start = trace.sample.pathLength;
  }
  return design;
}

}  // namespace

Design synthesize(const LensRequest& request, double step, int64_t count) {
  // The first sample lies on the axis: sample i sits at radius (i - 1) * step.
  return synthesizeAt(request, step, count, [step](int64_t i) { return static_cast<double>(i - 1) * step; });
}

Design synthesizeToRim(const LensRequest& request, int64_t count) {
  // With count 5 and R 2 the radii are 0, 0.5, 1, 1.5 and 2; a count of 1 gives the axis sample
  // alone.
  const double intervals = static_cast<double>(std::max<int64_t>(count - 1, 1));
  const double R = request.radius;
  // (i-1)/(count-1) is exactly 1 at the rim, so the last sample lies at R itself.
  return synthesizeAt(request, R / intervals, count,
                      [R, intervals](int64_t i) { return R * (static_cast<double>(i - 1) / intervals); });
}

int64_t samplesToRim(double radius, double step) {
  const double quotient = radius / step;
  // A NaN, or a quotient too large for int64_t (this includes infinity), gives no samples.
  if (std::isnan(quotient) || quotient >= 9.0e18) return 0;
  // Shrinking the quotient keeps rounding just above a whole number from adding an interval: a
  // quotient of 3 gives 3 intervals and 4 samples, while 2.5 gives 3 intervals.
  const double intervals = std::max(1.0, std::ceil(quotient * (1.0 - 1e-12)));
  return static_cast<int64_t>(intervals) + 1;
}

SampleTrace traceSample(const LensRequest& request, double r) {
  const Derived derived = derive(request);
  // Each call derives the request afresh and starts from a path length of 0, because there is no
  // neighbour to warm-start from.
  const Trace trace = traceAt(request, derived, r, 0.0, residualScale(request, derived));
  return {trace.sample, trace.failure};
}

}  // namespace lens
