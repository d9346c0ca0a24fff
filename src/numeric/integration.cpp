/*
 * Integrates equally spaced samples held in the caller's array, read through a 1-based view.
 */
#include "numeric/integration.h"

#include "numeric/one_based.h"

namespace numeric {

float SIMP(const float* Fp, int32_t N, float H) {
  View1<const float> F{Fp};
  if (N < 1) return 0.0f;  // nothing to integrate
  if (N % 2 == 1) {
    float s1 = 0.0f;
    float s2 = 0.0f;
    for (int32_t i = 2; i <= N - 1; i += 2) {
      s1 = s1 + F(i);
      s2 = s2 + F(i + 1);
    }
    // s2 includes F(N), so subtracting F(N) once leaves it weight 1: N = 3 gives
    // H/3*(F(1)+4F(2)+F(3)), and N = 1 gives 0.
    return (H / 3.0f) * ((4.0f * s1 + F(1) + 2.0f * s2) - F(N));
  }
  float s = 0.0f;
  for (int32_t i = 2; i <= N; ++i) s = s + F(i);
  return (H / 2.0f) * ((2.0f * s + F(1)) - F(N));
}

}  // namespace numeric
