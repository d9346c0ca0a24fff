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
  // Row i is complete once interval i is known, so each row is eliminated
  // with the one above as soon as it is assembled: one pass down, whose
  // independent work fills the wait on the chain of divisions.
  float ownB = 0.0f;  // row i's share of its right-hand side from interval i-1
  float ownD = 0.0f;  // and of its diagonal
  float aboveB = 0.0f, aboveD = 0.0f, aboveC = 0.0f;  // row i-1, eliminated
  for (int32_t i = 1; i <= N - 1; ++i) {
    const int32_t j = i + 1;
    const float c = 1.0f / (X(j) - X(i));
    const float nextB = 3.0f * (Y(j) - Y(i)) * c * c;
    const float nextD = 2.0f * c;
    float b = ownB + nextB;
    float d = ownD + nextD;
    if (i >= 2) {
      const float q = aboveC / aboveD;
      d = d - q * aboveC;
      b = b - q * aboveB;
    }
    C(i) = c;
    B(i) = b;
    D(i) = d;
    aboveB = b;
    aboveD = d;
    aboveC = c;
    ownB = nextB;
    ownD = nextD;
  }
  const float q = aboveC / aboveD;
  D(N) = ownD - q * aboveC;
  B(N) = (ownB - q * aboveB) / D(N);
  // Back-substitution upwards; with the slopes at both ends of interval k
  // known, its cubic coefficients follow at once.
  float slopeAfter = B(N);
  for (int32_t k = N - 1; k >= 1; --k) {
    const float c = C(k);
    const float slope = (B(k) - c * slopeAfter) / D(k);
    B(k) = slope;
    const float s = (Y(k + 1) - Y(k)) * c;
    D(k) = (slopeAfter + slope - 2.0f * s) * c * c;
    C(k) = (3.0f * s - slopeAfter - 2.0f * slope) * c;
    slopeAfter = slope;
  }
}

void SPEVL(const float* Xp, const float* Yp, const float* Bp, const float* Cp, const float* Dp,
           int32_t N, float U, float& S, float& DS, float& CURV) {
  View1<const float> X{Xp}, C{Cp}, D{Dp};
  if (N < 1) {
    // No knots, no spline: a flat zero rather than a read outside the arrays.
    S = 0.0f;
    DS = 0.0f;
    CURV = 0.0f;
    return;
  }
  const int32_t i = SPFIND(Xp, N, U);
  SPEVI(Xp, Yp, Bp, Cp, Dp, i, U, S, DS);
  const float t = U - X(i);
  const float y2 = 2.0f * C(i) + 6.0f * t * D(i);
  CURV = y2 / std::pow(1.0f + DS * DS, 1.5f);
}

int32_t SPFIND(const float* Xp, int32_t N, float U) {
  View1<const float> X{Xp};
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
  return lo;
}

void SPEVS(const float* X, const float* Y, const float* B, const float* C, const float* D,
           int32_t N, float U, float& S, float& DS) {
  if (N < 1) {
    S = 0.0f;
    DS = 0.0f;
    return;
  }
  SPEVI(X, Y, B, C, D, SPFIND(X, N, U), U, S, DS);
}

namespace {

bool strictlyIncreasing(const float* X, int32_t N) {
  for (int32_t i = 1; i < N; ++i) {
    if (!(X[i] > X[i - 1])) return false;
  }
  return true;
}

// Steps a point may take from the previous interval before bisection is cheaper.
constexpr int32_t MAX_STEPS = 8;

}  // namespace

SplineCursor::SplineCursor(const float* X, const float* Y, const float* B, const float* C,
                           const float* D, int32_t N)
    : X_(X), Y_(Y), B_(B), C_(C), D_(D), N_(N), increasing_(strictlyIncreasing(X, N)) {}

int32_t SplineCursor::search(float U) {
  if (N_ <= 2) return 1;
  if (!increasing_) return SPFIND(X_, N_, U);
  View1<const float> X{X_};
  int32_t i = last_;
  if (U >= X(i)) {
    // The last knot of 1..N-1 at or below U lies at or above i.
    for (int32_t steps = 0; i < N_ - 1 && X(i + 1) <= U; ++steps) {
      if (steps == MAX_STEPS) return last_ = SPFIND(X_, N_, U);
      ++i;
    }
  } else if (U < X(i)) {
    // It lies below i, or there is none and the interval is 1.
    for (int32_t steps = 0; i > 1 && X(i) > U; ++steps) {
      if (steps == MAX_STEPS) return last_ = SPFIND(X_, N_, U);
      --i;
    }
  } else {
    i = 1;  // U is not a number: bisection ends on the first interval
  }
  return last_ = i;
}

}  // namespace numeric
