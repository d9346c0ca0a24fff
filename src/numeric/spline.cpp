#include "numeric/spline.h"

#include <cmath>

#include "numeric/one_based.h"

namespace numeric {

void SPLIN(const float* Xp, const float* Yp, int32_t N, float* Bp, float* Cp, float* Dp) {
  View1<const float> X{Xp}, Y{Yp};
  View1<float> B{Bp}, C{Cp}, D{Dp};
  if (N < 1) return;
  B(1) = 0.0f;
  D(1) = 0.0f;
  if (N == 1) {
    // A single knot: the constant through it, with no system to solve.
    C(1) = 0.0f;
    return;
  }
  // Tridiagonal system for the knot slopes: diagonal D, off-diagonal C = 1/h,
  // right-hand side B; first and last rows are the natural end conditions.
  for (int32_t i = 1; i <= N - 1; ++i) {
    const int32_t j = i + 1;
    C(i) = 1.0f / (X(j) - X(i));
    B(j) = 3.0f * (Y(j) - Y(i)) * C(i) * C(i);
    D(j) = 2.0f * C(i);
    B(i) = B(i) + B(j);
    D(i) = D(i) + D(j);
  }
  for (int32_t i = 2; i <= N; ++i) {
    const float q = C(i - 1) / D(i - 1);
    D(i) = D(i) - q * C(i - 1);
    B(i) = B(i) - q * B(i - 1);
  }
  B(N) = B(N) / D(N);
  for (int32_t k = N - 1; k >= 1; --k) {
    B(k) = (B(k) - C(k) * B(k + 1)) / D(k);
  }
  for (int32_t i = 1; i <= N - 1; ++i) {
    const int32_t j = i + 1;
    const float s = (Y(j) - Y(i)) * C(i);
    D(i) = (B(j) + B(i) - 2.0f * s) * C(i) * C(i);
    C(i) = (3.0f * s - B(j) - 2.0f * B(i)) * C(i);
  }
}

void SPEVL(const float* Xp, const float* Yp, const float* Bp, const float* Cp, const float* Dp,
           int32_t N, float U, float& S, float& DS, float& CURV) {
  View1<const float> X{Xp}, Y{Yp}, B{Bp}, C{Cp}, D{Dp};
  if (N < 1) {
    // No knots, no spline: a flat zero rather than a read outside the arrays.
    S = 0.0f;
    DS = 0.0f;
    CURV = 0.0f;
    return;
  }
  int32_t lo = 1;
  int32_t hi = N;
  while (hi > lo + 1) {
    const int32_t mid = (lo + hi) / 2;
    if (U > X(mid)) {
      lo = mid;
    } else if (U == X(mid)) {
      lo = mid;
      break;
    } else {
      hi = mid;
    }
  }
  const int32_t i = lo;
  const float t = U - X(i);
  DS = t * D(i);
  S = C(i) + DS;
  DS = S + DS;
  S = t * S + B(i);
  DS = t * DS + S;
  S = t * S + Y(i);
  const float y2 = 2.0f * C(i) + 6.0f * t * D(i);
  CURV = y2 / std::pow(1.0f + DS * DS, 1.5f);
}

}  // namespace numeric
