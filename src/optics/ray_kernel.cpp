/*
 * Refracts a ray at a surface with unit normal N and finds, by repeated correction of a length t,
 * the point on the refracted ray whose optical path equals a target P. From the feed side, the ray
 * runs from the origin through (z1, r1), is refracted into index n and is walked t along to (z2,
 * r2). From the radiation side, a ray pointing in -z is refracted at (z2, r2) and walked back to
 * (z1, r1). Both tracers evaluate the path with the matching path function and pass the residual
 * to settled, which updates t in place until it is within tolerance or the correction count runs
 * out.
 */
#include "optics/ray_kernel.h"

#include <cmath>

namespace optics {

template <class Real>
Real DOT(const Vec3T<Real>& A, const Vec3T<Real>& B) {
  Real s = Real(0);
  for (int32_t k = 1; k <= 3; ++k) s = A(k) * B(k) + s;
  return s;
}

template <class Real>
void VLINC(Scalar<Real> a, const Vec3T<Real>& X, Scalar<Real> b, const Vec3T<Real>& Y,
           Vec3T<Real>& Z) {
  for (int32_t k = 1; k <= 3; ++k) Z(k) = a * X(k) + b * Y(k);
}

template <class Real>
void RRDIR(const Vec3T<Real>& S, const Vec3T<Real>& N, Scalar<Real> ni, Scalar<Real> nt,
           Vec3T<Real>& T, int32_t& OK) {
  // d is the cosine between normal and incident ray, and Q equals nt squared times the squared
  // cosine of the refraction angle by Snell's law, so Q <= 0 leaves no transmitted direction.
  const Real d = DOT(N, S);
  const Real Q = nt * nt - ni * ni * (Real(1) - d * d);
  if (Q <= Real(0)) {  // total internal reflection or grazing: no refracted ray
    T = N;
    OK = 0;
    return;
  }
  const Real g = std::sqrt(Q) - ni * d;
  Vec3T<Real> Z;
  // Z = ni S + (sqrt(Q) - ni d) N is nt times the refracted direction; at normal incidence (S = N,
  // d = 1) g = nt - ni, Z = nt N and T = N.
  VLINC(ni, S, g, N, Z);
  const Real L = std::sqrt(DOT(Z, Z));
  // Dividing by the computed length, not by nt, keeps T a unit vector.
  if (L > Real(0)) {
    for (int32_t k = 1; k <= 3; ++k) T(k) = Z(k) / L;
    OK = 1;
  } else {
    // A zero-length Z leaves T unchanged and reports no ray.
    OK = 0;
  }
}

template <class Real>
FeedSideRay<Real> feedSideRay(Scalar<Real> z1, Scalar<Real> r1, Scalar<Real> n,
                              const Vec3T<Real>& N) {
  FeedSideRay<Real> ray;
  ray.z1 = z1;
  ray.r1 = r1;
  // L1 is the distance from the origin to (z1, r1), the first leg of the optical path.
  ray.L1 = std::sqrt(z1 * z1 + r1 * r1 + Real(0) * Real(0));
  if (ray.L1 == Real(0)) return ray;  // at the feed there is no ray direction
  // Unit direction from the origin to the point; component 1 is z, component 2 is r.
  ray.S(1) = z1 / ray.L1;
  ray.S(2) = r1 / ray.L1;
  ray.S(3) = Real(0) / ray.L1;
  RRDIR(ray.S, N, Real(1), n, ray.U, ray.OK);  // without a refracted ray U is N
  return ray;
}

template <class Real>
Real pathFromFeedSide(const FeedSideRay<Real>& ray, Scalar<Real> t, Scalar<Real> D,
                      Scalar<Real> n, Real& z2, Real& r2) {
  // The point lies t along the refracted direction from (z1, r1), and the path adds n t to L1 and
  // D, less z2.
  z2 = ray.U(1) * t + ray.z1;
  r2 = ray.U(2) * t + ray.r1;
  return n * t + ray.L1 + D - z2;
}

template <class Real>
Real pathSlopeFromFeedSide(const FeedSideRay<Real>& ray, Scalar<Real> n) {
  // Derivative of that path in t: n from n t, minus U(1) from z2, with L1 and D fixed.
  return n - ray.U(1);
}

template <class Real>
RadiationSideRay<Real> radiationSideRay(Scalar<Real> z2, Scalar<Real> r2, Scalar<Real> n,
                                        const Vec3T<Real>& N) {
  RadiationSideRay<Real> ray;
  ray.z2 = z2;
  ray.r2 = r2;
  Vec3T<Real> S;
  S(1) = Real(-1);  // backward along the outgoing plane wave
  RRDIR(S, N, Real(1), n, ray.U, ray.OK);
  return ray;
}

template <class Real>
Real pathFromRadiationSide(const RadiationSideRay<Real>& ray, Scalar<Real> t, Scalar<Real> D,
                           Scalar<Real> n, Real& z1, Real& r1, Real& L1) {
  // Walks t from (z2, r2) along U to (z1, r1); here L1 is recomputed from the origin and varies
  // with t, while z2 is fixed.
  z1 = ray.U(1) * t + ray.z2;
  r1 = ray.U(2) * t + ray.r2;
  L1 = std::sqrt(r1 * r1 + z1 * z1);
  return n * t + L1 + D - ray.z2;
}

template <class Real>
Real pathSlopeFromRadiationSide(const RadiationSideRay<Real>& ray, Scalar<Real> n,
                                Scalar<Real> z1, Scalar<Real> r1, Scalar<Real> L1) {
  // n plus dL1/dt, since z1 and r1 change by U(1) and U(2) per unit t.
  return n + (z1 * ray.U(1) + r1 * ray.U(2)) / L1;
}

namespace {

// The correction step shared by both tracers: true when the residual
// e = P - E is within tolerance (or the trace has given up, flag = -1);
// otherwise t takes the whole residual.
template <class Real>
bool settled(Real P, Real E, Real& t, int32_t& flag, int32_t& corrections) {
  const Real e = P - E;
  if (std::fabs(e) <= Real(PATH_TOLERANCE)) return true;
  // The cap is checked before counting, so t changes at most MAX_CORRECTIONS times, and the
  // outputs keep the values from the last evaluation.
  if (corrections >= MAX_CORRECTIONS) {
    flag = -1;
    return true;
  }
  corrections = corrections + 1;
  t = t + e;
  return false;
}

}  // namespace

template <class Real>
void LS2XY(Scalar<Real> z1, Scalar<Real> r1, Scalar<Real> P, Scalar<Real> D, Scalar<Real> n,
           const Vec3T<Real>& N, Real& t, Real& z2, Real& r2, int32_t& flag,
           int32_t& corrections) {
  // t comes in as the starting guess and leaves as the last corrected value; corrections counts
  // the updates made.
  corrections = 0;
  const FeedSideRay<Real> ray = feedSideRay(z1, r1, n, N);
  if (ray.L1 == Real(0)) {
    // A point at the feed has no ray direction to refract or follow.
    z2 = z1;
    r2 = r1;
    flag = -1;
    return;
  }
  // flag stays 1 unless settled gives up and sets it to -1.
  flag = 1;
  for (;;) {
    // Each pass recomputes z2, r2 and the path for the current t.
    const Real E = pathFromFeedSide(ray, t, D, n, z2, r2);
    if (settled(P, E, t, flag, corrections)) return;
  }
}

template <class Real>
void LS2XY(Scalar<Real> z1, Scalar<Real> r1, Scalar<Real> P, Scalar<Real> D, Scalar<Real> n,
           const Vec3T<Real>& N, Real& t, Real& z2, Real& r2, int32_t& flag) {
  int32_t corrections = 0;
  // Same trace with the correction count discarded.
  LS2XY(z1, r1, P, D, n, N, t, z2, r2, flag, corrections);
}

template <class Real>
void LS1XY(Real& z1, Real& r1, Scalar<Real> P, Scalar<Real> D, Scalar<Real> n,
           const Vec3T<Real>& N, Real& t, Scalar<Real> z2, Scalar<Real> r2, int32_t& flag,
           int32_t& corrections) {
  corrections = 0;
  const RadiationSideRay<Real> ray = radiationSideRay(z2, r2, n, N);
  flag = 1;
  for (;;) {
    // L1 is only a by-product here; settled needs the path alone.
    Real L1 = Real(0);
    const Real E = pathFromRadiationSide(ray, t, D, n, z1, r1, L1);
    if (settled(P, E, t, flag, corrections)) return;
  }
}

template <class Real>
void LS1XY(Real& z1, Real& r1, Scalar<Real> P, Scalar<Real> D, Scalar<Real> n,
           const Vec3T<Real>& N, Real& t, Scalar<Real> z2, Scalar<Real> r2, int32_t& flag) {
  int32_t corrections = 0;
  // Overload for callers that do not need the count.
  LS1XY(z1, r1, P, D, n, N, t, z2, r2, flag, corrections);
}

// The two real types of the program: float for the dialogue, double beyond it.
#define LENS_RAY_KERNEL_FOR(Real)                                                              \
  template Real DOT(const Vec3T<Real>&, const Vec3T<Real>&);                                   \
  template void VLINC(Real, const Vec3T<Real>&, Real, const Vec3T<Real>&, Vec3T<Real>&);       \
  template void RRDIR(const Vec3T<Real>&, const Vec3T<Real>&, Real, Real, Vec3T<Real>&,        \
                      int32_t&);                                                               \
  template FeedSideRay<Real> feedSideRay(Real, Real, Real, const Vec3T<Real>&);                \
  template Real pathFromFeedSide(const FeedSideRay<Real>&, Real, Real, Real, Real&, Real&);    \
  template Real pathSlopeFromFeedSide(const FeedSideRay<Real>&, Real);                         \
  template RadiationSideRay<Real> radiationSideRay(Real, Real, Real, const Vec3T<Real>&);      \
  template Real pathFromRadiationSide(const RadiationSideRay<Real>&, Real, Real, Real, Real&,  \
                                      Real&, Real&);                                           \
  template Real pathSlopeFromRadiationSide(const RadiationSideRay<Real>&, Real, Real, Real,    \
                                           Real);                                              \
  template void LS2XY(Real, Real, Real, Real, Real, const Vec3T<Real>&, Real&, Real&, Real&,   \
                      int32_t&);                                                               \
  template void LS2XY(Real, Real, Real, Real, Real, const Vec3T<Real>&, Real&, Real&, Real&,   \
                      int32_t&, int32_t&);                                                     \
  template void LS1XY(Real&, Real&, Real, Real, Real, const Vec3T<Real>&, Real&, Real, Real,   \
                      int32_t&);                                                               \
  template void LS1XY(Real&, Real&, Real, Real, Real, const Vec3T<Real>&, Real&, Real, Real,   \
                      int32_t&, int32_t&);

// Explicit instantiations are needed because the templates are defined only in this file; a Real
// type not listed here fails to link.
LENS_RAY_KERNEL_FOR(float)
LENS_RAY_KERNEL_FOR(double)
#undef LENS_RAY_KERNEL_FOR

}  // namespace optics
