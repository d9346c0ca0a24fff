#include "radiation/bessel_table.h"

#include <cmath>

#include <math.h>  // j0, j1 (POSIX)

namespace radiation {
namespace {

struct Sample {
  double j0, j0Slope, j2, j2Slope;
};

Sample sampleAt(double x) {
  const double bessel0 = ::j0(x), bessel1 = ::j1(x);
  if (x == 0.0) return {1.0, 0.0, 0.0, 0.0};
  const double bessel2 = 2.0 * bessel1 / x - bessel0;
  return {bessel0, -bessel1, bessel2, bessel1 - 2.0 * bessel2 / x};
}

// The cubic through (0, f0) and (1, f1) with slopes d0, d1 per unit of t.
void hermite(double f0, double d0, double f1, double d1, double* c) {
  c[0] = f0;
  c[1] = d0;
  c[2] = 3.0 * (f1 - f0) - 2.0 * d0 - d1;
  c[3] = 2.0 * (f0 - f1) + d0 + d1;
}

}  // namespace

BesselTable::BesselTable(double xMax) {
  // One piece more than the bound needs, so x = xMax itself has a piece.
  const auto count = static_cast<std::size_t>(std::ceil(xMax * INVERSE_SPACING)) + 2;
  pieces_.resize(count);
  Sample left = sampleAt(0.0);
  for (std::size_t i = 0; i < count; ++i) {
    const Sample right = sampleAt(static_cast<double>(i + 1) * SPACING);
    hermite(left.j0, left.j0Slope * SPACING, right.j0, right.j0Slope * SPACING, pieces_[i].j0);
    hermite(left.j2, left.j2Slope * SPACING, right.j2, right.j2Slope * SPACING, pieces_[i].j2);
    left = right;
  }
}

}  // namespace radiation
