// Polynomial interpolation through a few points.
#pragma once

#include <cstdint>

namespace numeric {

// Value at X of the polynomial of degree NP-1 through (XA(k), YA(k)),
// k = 1..NP, in Lagrange form evaluated term by term in single precision.
float ALGIP(float X, const float* XA, const float* YA, int32_t NP);

}  // namespace numeric
