// The ray geometry kernel: vector refraction and the search along the
// refracted ray for the point of the other face that meets the path target.
// Numbers in, numbers out; nothing here reads or writes records.
//
// Every routine is a template on the real type. The dialogue uses the float
// instantiation, whose arithmetic is that of the design table it prints; the
// design command uses the double one. Both are instantiated in ray_kernel.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace optics {

// Three components: axial (z), radial (r), out of the meridian plane (always 0
// here, but every routine still works on all three). Indexed from 1.
template <class Real>
struct Vec3T {
  std::array<Real, 3> c{};

  Real& operator()(int32_t k) { return c[static_cast<std::size_t>(k - 1)]; }
  Real operator()(int32_t k) const { return c[static_cast<std::size_t>(k - 1)]; }
};

using Vec3 = Vec3T<float>;

// Scalars take the real type of the vectors and references beside them.
template <class Real>
using Scalar = std::type_identity_t<Real>;

// Scalar product, accumulated s = A(k)*B(k) + s for k = 1..3 from s = 0.
template <class Real>
Real DOT(const Vec3T<Real>& A, const Vec3T<Real>& B);

// Z = a*X + b*Y, component by component.
template <class Real>
void VLINC(Scalar<Real> a, const Vec3T<Real>& X, Scalar<Real> b, const Vec3T<Real>& Y,
           Vec3T<Real>& Z);

// Refracted unit direction T of the unit ray S at a surface of unit normal N
// (pointing into the medium entered), from index ni into index nt.
// OK = 1 refracted; OK = 0 with T = N when there is no refracted ray, and
// OK = 0 with T untouched when the combined vector has no usable length.
template <class Real>
void RRDIR(const Vec3T<Real>& S, const Vec3T<Real>& N, Scalar<Real> ni, Scalar<Real> nt,
           Vec3T<Real>& T, int32_t& OK);

// The path measure E = n*t + L1 + D - z2 along the ray inside the lens, in two
// steps: the ray through the given point, then E (and the point reached) for a
// path length t. The tracers below correct t by the whole residual; other root
// finders walk the same ray with the slope dE/dt.

// Feed-side point (z1, r1) given with the normal N of its face (into the
// dielectric): the feed ray refracted there. L1 = 0 (the point at the feed)
// leaves S and U zero and OK = 0; otherwise U is what RRDIR gives.
template <class Real>
struct FeedSideRay {
  Real z1{}, r1{}, L1{};
  Vec3T<Real> S, U;  // unit feed ray, refracted direction inside the lens
  int32_t OK = 0;
};
template <class Real>
FeedSideRay<Real> feedSideRay(Scalar<Real> z1, Scalar<Real> r1, Scalar<Real> n,
                              const Vec3T<Real>& N);
// E at path length t; (z2, r2) the radiation-side point reached.
template <class Real>
Real pathFromFeedSide(const FeedSideRay<Real>& ray, Scalar<Real> t, Scalar<Real> D,
                      Scalar<Real> n, Real& z2, Real& r2);
// dE/dt = n - U(1): L1 is fixed while z2 moves by U(1) per unit of t.
template <class Real>
Real pathSlopeFromFeedSide(const FeedSideRay<Real>& ray, Scalar<Real> n);

// Radiation-side point (z2, r2) given with the normal N of its face (back into
// the lens): the axial plane wave traced backward into the lens.
template <class Real>
struct RadiationSideRay {
  Real z2{}, r2{};
  Vec3T<Real> U;  // backward direction inside the lens
  int32_t OK = 0;
};
template <class Real>
RadiationSideRay<Real> radiationSideRay(Scalar<Real> z2, Scalar<Real> r2, Scalar<Real> n,
                                        const Vec3T<Real>& N);
// E at path length t; (z1, r1) the feed-side point reached, L1 its distance
// from the feed.
template <class Real>
Real pathFromRadiationSide(const RadiationSideRay<Real>& ray, Scalar<Real> t, Scalar<Real> D,
                           Scalar<Real> n, Real& z1, Real& r1, Real& L1);
// dE/dt = n + (z1*U(1) + r1*U(2))/L1, the rate at which the distance from the
// feed changes along the backward ray.
template <class Real>
Real pathSlopeFromRadiationSide(const RadiationSideRay<Real>& ray, Scalar<Real> n,
                                Scalar<Real> z1, Scalar<Real> r1, Scalar<Real> L1);

// Feed-side point (z1, r1) given with its face normal N: walks the refracted
// ray from it until the path measure n*t + L1 + D - z2 meets P, giving the
// radiation-side point (z2, r2). t is the starting guess in, the solution out.
// flag = 1 converged, -1 not converged after 161 corrections, or -1 at once
// (t, z2, r2 as the feed point) when the point is the feed itself.
template <class Real>
void LS2XY(Scalar<Real> z1, Scalar<Real> r1, Scalar<Real> P, Scalar<Real> D, Scalar<Real> n,
           const Vec3T<Real>& N, Real& t, Real& z2, Real& r2, int32_t& flag);
// The same, also giving the number of corrections applied to t.
template <class Real>
void LS2XY(Scalar<Real> z1, Scalar<Real> r1, Scalar<Real> P, Scalar<Real> D, Scalar<Real> n,
           const Vec3T<Real>& N, Real& t, Real& z2, Real& r2, int32_t& flag,
           int32_t& corrections);

// Radiation-side point (z2, r2) given with its face normal N (pointing back
// into the lens): traces the axial ray backward and finds the feed-side point.
template <class Real>
void LS1XY(Real& z1, Real& r1, Scalar<Real> P, Scalar<Real> D, Scalar<Real> n,
           const Vec3T<Real>& N, Real& t, Scalar<Real> z2, Scalar<Real> r2, int32_t& flag);
template <class Real>
void LS1XY(Real& z1, Real& r1, Scalar<Real> P, Scalar<Real> D, Scalar<Real> n,
           const Vec3T<Real>& N, Real& t, Scalar<Real> z2, Scalar<Real> r2, int32_t& flag,
           int32_t& corrections);

// Absolute tolerance on the path residual, in the design's length unit.
inline constexpr float PATH_TOLERANCE = 1.0E-4f;
// Corrections allowed before a trace gives up.
inline constexpr int32_t MAX_CORRECTIONS = 161;

}  // namespace optics
