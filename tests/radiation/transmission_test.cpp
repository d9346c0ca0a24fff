// Transmission through one face against closed values: the textbook Fresnel
// coefficients, Brewster's angle, the critical angle, and the quarter-wave
// layer by the characteristic matrix of a thin film.
#include "radiation/transmission.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr double DEGREE = std::numbers::pi / 180.0;

// Power reflectance of a bare face, in the textbook form:
// r_s = (n1 cos i - n2 cos t) / (n1 cos i + n2 cos t), r_p = (n2 cos i - n1 cos t) / (n2 cos i + n1 cos t).
struct Textbook {
  double ts, tp;
};
Textbook textbook(double n1, double n2, double incidence) {
  const double ci = std::cos(incidence), ct = std::sqrt(1.0 - std::pow(n1 / n2 * std::sin(incidence), 2));
  const double rs = (n1 * ci - n2 * ct) / (n1 * ci + n2 * ct), rp = (n2 * ci - n1 * ct) / (n2 * ci + n1 * ct);
  return {1.0 - rs * rs, 1.0 - rp * rp};
}

TEST(Fresnel, ClosedValues) {
  struct Case {
    const char* name;
    double n1, n2, incidenceDeg, te, tm;
  };
  const double brewsterIn = std::atan(1.6) / DEGREE, brewsterOut = std::atan(1.0 / 1.6) / DEGREE;
  const Case cases[] = {
      // Normal incidence: 4 n1 n2 / (n1 + n2)^2 for both, in either direction.
      {"normal, into 2.56", 1.0, 1.6, 0.0, 4 * 1.6 / (2.6 * 2.6), 4 * 1.6 / (2.6 * 2.6)},
      {"normal, out of silicon", 3.42, 1.0, 0.0, 4 * 3.42 / (4.42 * 4.42), 4 * 3.42 / (4.42 * 4.42)},
      // Brewster: tan(i) = n2/n1 passes the TM field whole; r_s = (n1^2 - n2^2)/(n1^2 + n2^2).
      {"Brewster, into 2.56", 1.0, 1.6, brewsterIn, 1.0 - std::pow((1 - 2.56) / (1 + 2.56), 2), 1.0},
      {"Brewster, out of 2.56", 1.6, 1.0, brewsterOut, 1.0 - std::pow((2.56 - 1) / (2.56 + 1), 2), 1.0},
      // Glass at 45 degrees: R_s = 0.092013, R_p = 0.008466.
      {"45 deg into 1.5", 1.0, 1.5, 45.0, 1.0 - 0.0920134, 1.0 - 0.0084663},
      // Beyond the critical angle asin(1/1.6) = 38.68 deg nothing leaves.
      {"beyond critical", 1.6, 1.0, 40.0, 0.0, 0.0},
      // Grazing incidence reflects everything.
      {"grazing", 1.0, 1.6, 90.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const auto t = radiation::fresnelTransmission(c.n1, c.n2, std::cos(c.incidenceDeg * DEGREE));
    EXPECT_NEAR(t.te, c.te, 2e-7) << c.name;
    EXPECT_NEAR(t.tm, c.tm, 2e-7) << c.name;
  }
}

TEST(Fresnel, AgreesWithTheTextbookFormAndIsReciprocal) {
  for (const double n : {1.05, 1.6, 3.42}) {
    const double critical = std::asin(1.0 / n);
    for (double i = 0.0; i < 89.0 * DEGREE; i += 0.7 * DEGREE) {
      const auto into = radiation::fresnelTransmission(1.0, n, std::cos(i));
      const Textbook expected = textbook(1.0, n, i);
      EXPECT_NEAR(into.te, expected.ts, 1e-12) << n << " " << i;
      EXPECT_NEAR(into.tm, expected.tp, 1e-12) << n << " " << i;
      // The same ray backwards, from inside at the refracted angle.
      const double inside = std::asin(std::sin(i) / n);
      ASSERT_LT(inside, critical);
      const auto out = radiation::fresnelTransmission(n, 1.0, std::cos(inside));
      EXPECT_NEAR(out.te, into.te, 1e-12);
      EXPECT_NEAR(out.tm, into.tm, 1e-12);
    }
  }
  EXPECT_DOUBLE_EQ(radiation::criticalSine(1.6, 1.0), 1.0 / 1.6);
  EXPECT_GT(radiation::criticalSine(1.0, 1.6), 1.0);
}

// Reflectance of a single film by the characteristic matrix
// [[cos d, i sin d / y], [i y sin d, cos d]] between media of tilted
// admittances y1 (incidence) and y2 (exit).
double filmReflectance(double y1, double y, double y2, double delta) {
  using C = std::complex<double>;
  const C i(0.0, 1.0);
  const C m11 = std::cos(delta), m12 = i * std::sin(delta) / y, m21 = i * y * std::sin(delta), m22 = std::cos(delta);
  const C b = m11 + m12 * y2, c = m21 + m22 * y2;
  return std::norm((y1 * b - c) / (y1 * b + c));
}

TEST(MatchingLayer, QuarterWaveOfGeometricMeanIndex) {
  for (const auto& [n1, n2] : {std::pair{1.0, 1.6}, {1.6, 1.0}, {1.0, 3.42}, {3.42, 1.0}}) {
    // At normal incidence the layer of index sqrt(n1 n2), a quarter wave thick, reflects nothing.
    const auto normal = radiation::matchedTransmission(n1, n2, 1.0);
    EXPECT_NEAR(normal.te, 1.0, 1e-14);
    EXPECT_NEAR(normal.tm, 1.0, 1e-14);
    const double nm = std::sqrt(n1 * n2);
    const double critical = n1 > n2 ? std::asin(n2 / n1) : std::numbers::pi / 2.0;
    for (double i = 1.0 * DEGREE; i < critical - 0.01; i += 1.0 * DEGREE) {
      const double s = n1 * std::sin(i);
      const double c1 = std::cos(i), cm = std::sqrt(1 - s * s / (nm * nm)), c2 = std::sqrt(1 - s * s / (n2 * n2));
      const double delta = std::numbers::pi / 2.0 * cm;  // 2 pi nm d cos / lambda with d = lambda / (4 nm)
      const auto t = radiation::matchedTransmission(n1, n2, c1);
      EXPECT_NEAR(t.te, 1.0 - filmReflectance(n1 * c1, nm * cm, n2 * c2, delta), 1e-12) << n1 << " " << i;
      EXPECT_NEAR(t.tm, 1.0 - filmReflectance(n1 / c1, nm / cm, n2 / c2, delta), 1e-12) << n1 << " " << i;
      // Near normal incidence the layer beats the bare face.
      if (i < 20.0 * DEGREE) {
        EXPECT_GT(t.te, radiation::fresnelTransmission(n1, n2, c1).te);
      }
    }
    EXPECT_EQ(radiation::matchedTransmission(n1, n2, 0.0).te, 0.0);
  }
}

}  // namespace
