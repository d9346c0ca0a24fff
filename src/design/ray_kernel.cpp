#include "design/ray_kernel.h"

#include <cmath>

namespace design {

float DOT(const Vec3& A, const Vec3& B) {
  float s = 0.0f;
  for (int32_t k = 1; k <= 3; ++k) s = A(k) * B(k) + s;
  return s;
}

void VLINC(float a, const Vec3& X, float b, const Vec3& Y, Vec3& Z) {
  for (int32_t k = 1; k <= 3; ++k) Z(k) = a * X(k) + b * Y(k);
}

void RRDIR(const Vec3& S, const Vec3& N, float ni, float nt, Vec3& T, int32_t& OK) {
  const float d = DOT(N, S);
  const float Q = nt * nt - ni * ni * (1.0f - d * d);
  if (Q <= 0.0f) {  // total internal reflection or grazing: no refracted ray
    T = N;
    OK = 0;
    return;
  }
  const float g = std::sqrt(Q) - ni * d;
  Vec3 Z;
  VLINC(ni, S, g, N, Z);
  const float L = std::sqrt(DOT(Z, Z));
  // Dividing by the computed length, not by nt, keeps T a unit vector.
  if (L > 0.0f) {
    for (int32_t k = 1; k <= 3; ++k) T(k) = Z(k) / L;
    OK = 1;
  } else {
    OK = 0;
  }
}

namespace {

// The correction step shared by both tracers: true when the residual
// e = P - E is within tolerance (or the trace has given up, flag = -1);
// otherwise t takes the whole residual.
bool settled(float P, float E, float& t, int32_t& flag, int32_t& corrections) {
  const float e = P - E;
  if (std::fabs(e) <= PATH_TOLERANCE) return true;
  if (corrections >= MAX_CORRECTIONS) {
    flag = -1;
    return true;
  }
  corrections = corrections + 1;
  t = t + e;
  return false;
}

}  // namespace

void LS2XY(float z1, float r1, float P, float D, float n, const Vec3& N, float& t, float& z2,
           float& r2, int32_t& flag, int32_t& corrections) {
  corrections = 0;
  const float L1 = std::sqrt(z1 * z1 + r1 * r1 + 0.0f * 0.0f);
  if (L1 == 0.0f) {
    // A point at the feed has no ray direction to refract or follow.
    z2 = z1;
    r2 = r1;
    flag = -1;
    return;
  }
  Vec3 S;
  S(1) = z1 / L1;
  S(2) = r1 / L1;
  S(3) = 0.0f / L1;
  Vec3 U;
  int32_t OK = 0;
  RRDIR(S, N, 1.0f, n, U, OK);  // without a refracted ray the trace follows N
  flag = 1;
  for (;;) {
    z2 = U(1) * t + z1;
    r2 = U(2) * t + r1;
    const float E = n * t + L1 + D - z2;
    if (settled(P, E, t, flag, corrections)) return;
  }
}

void LS2XY(float z1, float r1, float P, float D, float n, const Vec3& N, float& t, float& z2,
           float& r2, int32_t& flag) {
  int32_t corrections = 0;
  LS2XY(z1, r1, P, D, n, N, t, z2, r2, flag, corrections);
}

void LS1XY(float& z1, float& r1, float P, float D, float n, const Vec3& N, float& t, float z2,
           float r2, int32_t& flag, int32_t& corrections) {
  corrections = 0;
  Vec3 S;
  S(1) = -1.0f;  // backward along the outgoing plane wave
  Vec3 U;
  int32_t OK = 0;
  RRDIR(S, N, 1.0f, n, U, OK);
  flag = 1;
  for (;;) {
    z1 = U(1) * t + z2;
    r1 = U(2) * t + r2;
    const float L1 = std::sqrt(r1 * r1 + z1 * z1);
    const float E = n * t + L1 + D - z2;
    if (settled(P, E, t, flag, corrections)) return;
  }
}

void LS1XY(float& z1, float& r1, float P, float D, float n, const Vec3& N, float& t, float z2,
           float r2, int32_t& flag) {
  int32_t corrections = 0;
  LS1XY(z1, r1, P, D, n, N, t, z2, r2, flag, corrections);
}

}  // namespace design
