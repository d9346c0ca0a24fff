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

}  // namespace numeric
