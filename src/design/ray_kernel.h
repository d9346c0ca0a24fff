// The ray geometry kernel: vector refraction and the search along the
// refracted ray for the point of the other face that meets the path target.
// Numbers in, numbers out; nothing here reads or writes records.
#pragma once

#include <array>
#include <cstdint>

namespace design {

// Three components: axial (z), radial (r), out of the meridian plane (always 0
// here, but every routine still works on all three). Indexed from 1.
struct Vec3 {
  std::array<float, 3> c{};

  float& operator()(int32_t k) { return c[static_cast<std::size_t>(k - 1)]; }
  float operator()(int32_t k) const { return c[static_cast<std::size_t>(k - 1)]; }
};

// Scalar product, accumulated s = A(k)*B(k) + s for k = 1..3 from s = 0.
float DOT(const Vec3& A, const Vec3& B);

// Z = a*X + b*Y, component by component.
void VLINC(float a, const Vec3& X, float b, const Vec3& Y, Vec3& Z);

// Refracted unit direction T of the unit ray S at a surface of unit normal N
// (pointing into the medium entered), from index ni into index nt.
// OK = 1 refracted; OK = 0 with T = N when there is no refracted ray, and
// OK = 0 with T untouched when the combined vector has no usable length.
void RRDIR(const Vec3& S, const Vec3& N, float ni, float nt, Vec3& T, int32_t& OK);

// Feed-side point (z1, r1) given with its face normal N: walks the refracted
// ray from it until the path measure n*t + L1 + D - z2 meets P, giving the
// radiation-side point (z2, r2). t is the starting guess in, the solution out.
// flag = 1 converged, -1 not converged after 161 corrections, or -1 at once
// (t, z2, r2 as the feed point) when the point is the feed itself.
void LS2XY(float z1, float r1, float P, float D, float n, const Vec3& N, float& t, float& z2,
           float& r2, int32_t& flag);
// The same, also giving the number of corrections applied to t.
void LS2XY(float z1, float r1, float P, float D, float n, const Vec3& N, float& t, float& z2,
           float& r2, int32_t& flag, int32_t& corrections);

// Radiation-side point (z2, r2) given with its face normal N (pointing back
// into the lens): traces the axial ray backward and finds the feed-side point.
void LS1XY(float& z1, float& r1, float P, float D, float n, const Vec3& N, float& t, float z2,
           float r2, int32_t& flag);
void LS1XY(float& z1, float& r1, float P, float D, float n, const Vec3& N, float& t, float z2,
           float r2, int32_t& flag, int32_t& corrections);

// Absolute tolerance on the path residual, in the design's length unit.
inline constexpr float PATH_TOLERANCE = 1.0E-4f;
// Corrections allowed before a trace gives up.
inline constexpr int32_t MAX_CORRECTIONS = 161;

}  // namespace design
