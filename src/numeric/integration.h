// Integration of equally spaced samples. The array is the caller's, passed as
// a pointer to its first entry and indexed 1..N inside.
#pragma once

#include <cstdint>

namespace numeric {

// Integral of N equally spaced samples F(1..N) with spacing H: Simpson's rule
// for odd N, the trapezoid rule for even N. Fewer than two samples give 0.
float SIMP(const float* F, int32_t N, float H);

}  // namespace numeric
