/*
 * Evaluates the Lagrange interpolating polynomial directly from the node arrays.
 */
#include "numeric/interpolation.h"

#include "numeric/one_based.h"

namespace numeric {

float ALGIP(float X, const float* XAp, const float* YAp, int32_t NP) {
  View1<const float> XA{XAp}, YA{YAp};
  float sum = 0.0f;
  for (int32_t k = 1; k <= NP; ++k) {
    float p = 1.0f;
    for (int32_t j = 1; j <= NP; ++j) {
      // Basis factor for node k, which is 1 at XA(k) and 0 at every other node.
      if (j != k) p = ((X - XA(j)) * p) / (XA(k) - XA(j));
    }
    sum = p * YA(k) + sum;
  }
  return sum;
}

}  // namespace numeric
