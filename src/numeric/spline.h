// Natural cubic spline, shared by the aperture analysis, the face meshing and
// the curve drawing. Arrays are the caller's, passed as pointers to their
// first entry and indexed 1..N inside.
#pragma once

#include <cstdint>

namespace numeric {

// Fits the natural cubic spline through (X(i), Y(i)), i = 1..N (N >= 2,
// X strictly increasing). On interval i the spline is
// Y(i) + B(i)t + C(i)t^2 + D(i)t^3 with t = x - X(i). One knot gives the
// constant through it; no knots leave B, C, D untouched. Knot order is not
// checked: equal knots give non-finite coefficients, so callers whose data may
// not increase check it first.
void SPLIN(const float* X, const float* Y, int32_t N, float* B, float* C, float* D);

// Value S, slope DS and signed curvature CURV of the spline at U. Outside the
// knots the end cubics are extrapolated. With no knots all three are zero.
void SPEVL(const float* X, const float* Y, const float* B, const float* C, const float* D,
           int32_t N, float U, float& S, float& DS, float& CURV);

// The interval SPEVL evaluates U on, found by bisection: the knot i whose
// cubic is used (1 for N <= 2, for U below X(2) and for U that is not a
// number; N-1 for U at or beyond X(N)). Knot order is not required.
int32_t SPFIND(const float* X, int32_t N, float U);

// Value S and slope DS of the spline at U on interval i, the very operations
// SPEVL performs, without the curvature. N >= 1 and 1 <= i <= N.
inline void SPEVI(const float* X, const float* Y, const float* B, const float* C, const float* D,
                  int32_t i, float U, float& S, float& DS) {
  const int32_t k = i - 1;
  const float t = U - X[k];
  DS = t * D[k];
  S = C[k] + DS;
  DS = S + DS;
  S = t * S + B[k];
  DS = t * DS + S;
  S = t * S + Y[k];
}

// Value S and slope DS of the spline at U, bit for bit SPEVL's, without the
// curvature (and its power) that SPEVL also computes. With no knots both are zero.
void SPEVS(const float* X, const float* Y, const float* B, const float* C, const float* D,
           int32_t N, float U, float& S, float& DS);

// Evaluates one spline at many points, value and slope as SPEVS gives them.
// Points that follow each other closely (rising or falling) find their
// interval by stepping from the previous one instead of bisecting anew. On
// strictly increasing knots the interval is the one SPFIND gives, because both
// are then the last knot in 1..N-1 at or below U (1 when there is none or U is
// not a number); on any other knots every point is bisected by SPFIND itself.
// The arrays are the caller's and must outlive the cursor.
class SplineCursor {
 public:
  SplineCursor(const float* X, const float* Y, const float* B, const float* C, const float* D,
               int32_t N);

  void at(float U, float& S, float& DS) {
    if (N_ < 1) {
      S = 0.0f;
      DS = 0.0f;
      return;
    }
    SPEVI(X_, Y_, B_, C_, D_, interval(U), U, S, DS);
  }
  float valueAt(float U) {
    float S = 0.0f;
    float DS = 0.0f;
    at(U, S, DS);
    return S;
  }

  // The interval of U, the one SPFIND(X, N, U) returns.
  int32_t interval(float U) {
    // Most points fall in the interval of the point before.
    const int32_t i = last_;
    if (increasing_ && N_ > 2 && U >= X_[i - 1] && (i == N_ - 1 || U < X_[i])) return i;
    return search(U);
  }

 private:
  int32_t search(float U);

  const float* X_;
  const float* Y_;
  const float* B_;
  const float* C_;
  const float* D_;
  int32_t N_;
  bool increasing_;
  int32_t last_ = 1;  // the interval of the previous point
};

}  // namespace numeric
