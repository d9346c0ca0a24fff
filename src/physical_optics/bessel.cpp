#include "physical_optics/bessel.h"

#include <algorithm>
#include <cmath>

namespace physical_optics {

void besselRow(double x, int maxOrder, double* values) {
  std::fill(values, values + maxOrder + 1, 0.0);
  if (x == 0.0) {
    values[0] = 1.0;
    return;
  }
  // Start far enough above both the order and the argument that the
  // neglected minimal solution has died away by the orders kept.
  const int top = std::max(maxOrder, static_cast<int>(x));
  int start = top + 20 + static_cast<int>(std::sqrt(60.0 * top));
  start += start % 2;
  constexpr double BIG = 1e250;
  double above = 0.0, here = 1e-300, sum = 0.0;
  for (int m = start; m > 0; --m) {
    const double below = 2.0 * m / x * here - above;
    above = here;
    here = below;  // J_{m-1}
    if (m - 1 <= maxOrder) values[m - 1] = here;
    if ((m - 1) % 2 == 0 && m - 1 > 0) sum += 2.0 * here;
    if (std::fabs(here) > BIG) {
      here /= BIG;
      above /= BIG;
      sum /= BIG;
      for (int i = m - 1; i <= maxOrder; ++i) values[i] /= BIG;
    }
  }
  sum += here;  // J_0
  for (int i = 0; i <= maxOrder; ++i) values[i] /= sum;
}

}  // namespace physical_optics
