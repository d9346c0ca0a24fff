// The quadrature's parts against what they must reproduce exactly or closely:
// the spline a polynomial of its degree, the Bessel table the standard library's functions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "radiation/aperture_quadrature.h"
#include "radiation/bessel_table.h"

namespace {

TEST(SplineSlopes, ReproducePolynomialsOfTheirDegree) {
  const struct {
    std::vector<double> x;
    double c[4];  // c0 + c1 x + c2 x^2 + c3 x^3
  } cases[] = {
      {{0.0, 2.0}, {1.0, -3.0, 0.0, 0.0}},
      {{0.0, 0.3, 1.7}, {2.0, 1.0, -4.0, 0.0}},
      {{0.0, 0.1, 0.5, 0.6, 1.2, 2.0}, {0.5, -1.0, 2.0, 3.0}},
      {{1.0, 1.5, 2.0, 4.0}, {0.0, 0.0, 0.0, 1.0}},
  };
  for (const auto& c : cases) {
    std::vector<double> y;
    for (double x : c.x) y.push_back(c.c[0] + x * (c.c[1] + x * (c.c[2] + x * c.c[3])));
    const auto slopes = radiation::splineSlopes(c.x, y);
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      const double x = c.x[i];
      EXPECT_NEAR(slopes[i], c.c[1] + x * (2 * c.c[2] + 3 * x * c.c[3]), 1e-12) << "x = " << x;
    }
  }
}

TEST(BesselTable, AgreesWithTheStandardFunctions) {
  const radiation::BesselTable table(400.0);
  for (double x = 0.0; x <= 400.0; x += 0.0537) {
    const auto b = table(x);
    ASSERT_NEAR(b.j0, std::cyl_bessel_j(0.0, x), 1e-7) << x;
    ASSERT_NEAR(b.j2, std::cyl_bessel_j(2.0, x), 1e-7) << x;
  }
}

}  // namespace
