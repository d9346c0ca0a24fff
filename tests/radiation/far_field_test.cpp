// The far-field kernel against closed forms written here: the uniform and
// the (1 - (rho/R)^2) discs, the cross-polar integral of a uniform a2, a
// defocused disc on the axis, and the power radiated into the forward
// hemisphere integrated over the computed cuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "radiation/far_field.h"

namespace {

using radiation::ApertureField;
using radiation::farField;

constexpr double PI = std::numbers::pi;
constexpr double WAVELENGTH = 1.0;

// A field of `samples` radii from 0 to R = diameter / 2 (in wavelengths).
ApertureField disc(double diameter, int samples, const std::function<double(double)>& amplitudeE,
                   const std::function<double(double)>& amplitudeH,
                   const std::function<double(double)>& phase = nullptr) {
  ApertureField field;
  const double radius = 0.5 * diameter;
  for (int i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / (samples - 1);
    field.rho.push_back(radius * t);
    field.amplitudeE.push_back(amplitudeE(t));
    field.amplitudeH.push_back(amplitudeH(t));
    if (phase) field.phase.push_back(phase(t));
  }
  return field;
}

double uniform(double) { return 1.0; }
double parabolic(double t) { return 1.0 - t * t; }
double dB(double ratio) { return 10.0 * std::log10(ratio); }

struct ClosedFormCase {
  std::string name;
  double (*amplitude)(double);
  double diameter;        // wavelengths
  double efficiency;      // taper efficiency
  double sidelobeDb;      // first sidelobe of the Fourier transform alone
  double sidelobeX;       // where it lies, x = k R sin theta: a zero of J2 (uniform) or J3 (parabolic)
  double hpbwDeg;         // closed-form beamwidth
  double hpbwTolerance;   // relative
};

// Uniform disc: |2 J1(x)/x|^2, half power at x = 1.6163, first sidelobe -17.57 dB.
// (1 - (rho/R)^2): |8 J2(x)/x^2|^2, efficiency 3/4, sidelobe -24.64 dB, beamwidth 72.7 lambda/D.
std::vector<ClosedFormCase> closedFormCases() {
  const auto airy = [](double d) { return 2.0 * std::asin(1.6163 / (PI * d)) * 180.0 / PI; };
  return {
      {"uniform 10", uniform, 10.0, 1.0, -17.57, 5.1356, airy(10.0), 1e-3},
      {"uniform 20", uniform, 20.0, 1.0, -17.57, 5.1356, airy(20.0), 1e-3},
      {"uniform 100", uniform, 100.0, 1.0, -17.57, 5.1356, airy(100.0), 1e-3},
      {"parabolic 20", parabolic, 20.0, 0.75, -24.64, 6.3802, 72.7 / 20.0, 5e-3},
      {"parabolic 60", parabolic, 60.0, 0.75, -24.64, 6.3802, 72.7 / 60.0, 5e-3},
  };
}

TEST(FarField, DiscsMatchTheirClosedForms) {
  for (const auto& c : closedFormCases()) {
    SCOPED_TRACE(c.name);
    const auto result = farField(disc(c.diameter, 41, c.amplitude, c.amplitude), WAVELENGTH, 0.05);
    const auto& f = result.figures;
    EXPECT_NEAR(f.taperEfficiency, c.efficiency, 1e-4 * c.efficiency);
    EXPECT_NEAR(f.directivityDbi, dB(c.efficiency * std::pow(PI * c.diameter, 2)), 1e-3);
    ASSERT_TRUE(f.hpbwEDeg && f.hpbwHDeg && f.sidelobeEDb && f.sidelobeHDb);
    EXPECT_NEAR(*f.hpbwEDeg, c.hpbwDeg, c.hpbwTolerance * c.hpbwDeg);
    EXPECT_NEAR(*f.hpbwHDeg, c.hpbwDeg, c.hpbwTolerance * c.hpbwDeg);
    // The obliquity factor (1 + cos theta)/2 lowers the sidelobe by its square there.
    const double theta = std::asin(c.sidelobeX / (PI * c.diameter));
    const double sidelobe = c.sidelobeDb + 20.0 * std::log10((1.0 + std::cos(theta)) / 2.0);
    EXPECT_NEAR(*f.sidelobeEDb, sidelobe, 0.01);
    EXPECT_NEAR(*f.sidelobeHDb, sidelobe, 0.01);
    // The first lobe of these discs is their highest.
    ASSERT_TRUE(f.peakSidelobeEDb && f.peakSidelobeHDb);
    EXPECT_NEAR(*f.peakSidelobeEDb, sidelobe, 0.01);
    EXPECT_NEAR(*f.peakSidelobeHDb, sidelobe, 0.01);
    EXPECT_FALSE(f.crossPeakDb);  // equal a_E and a_H radiate no cross-polar field
    EXPECT_EQ(result.cuts.ePlaneDbi, result.cuts.hPlaneDbi);
    for (double cross : result.cuts.cross45Dbi) EXPECT_EQ(cross, radiation::GAIN_FLOOR_DBI);
  }
}

// a_E = 1, a_H = 1/2 over a disc: a0 = 3/4, a2 = 1/4, and with X = k R u
//   int_0^R J0(k u rho) rho drho = R^2 J1(X) / X,
//   int_0^R J2(k u rho) rho drho = R^2 (2 - 2 J0(X) - X J1(X)) / X^2  (d/dx[-x J1 - 2 J0] = x J2).
TEST(FarField, CutsOfAnUnequalDiscMatchTheBesselIntegrals) {
  const double diameter = 20.0, radius = 10.0, k = 2.0 * PI / WAVELENGTH;
  const auto result = farField(disc(diameter, 11, uniform, [](double) { return 0.5; }), WAVELENGTH, 0.5);
  const double power = PI * (1.0 + 0.25) * radius * radius / 2.0;  // pi int (a_E^2 + a_H^2) rho drho
  const auto& cuts = result.cuts;
  for (std::size_t i = 0; i < cuts.thetaDeg.size(); ++i) {
    const double theta = cuts.thetaDeg[i] * PI / 180.0, x = k * radius * std::sin(theta);
    const double j0 = x == 0 ? radius * radius / 2 : radius * radius * std::cyl_bessel_j(1.0, x) / x;
    const double j2 = x == 0 ? 0.0
                             : radius * radius * (2.0 - 2.0 * std::cyl_bessel_j(0.0, x) - x * std::cyl_bessel_j(1.0, x)) / (x * x);
    const double i0 = 0.75 * j0, i2 = 0.25 * j2;
    const double obliquity = (1.0 + std::cos(theta)) / 2.0;
    const auto gain = [&](double integral) {
      return dB(4.0 * PI / (WAVELENGTH * WAVELENGTH) * std::pow(2.0 * PI * integral * obliquity, 2) / power);
    };
    SCOPED_TRACE(cuts.thetaDeg[i]);
    // Compared where the cut is within 60 dB of the beam (the nulls themselves are ill-conditioned).
    const double floor = result.figures.directivityDbi - 60;
    if (gain(i0 - i2) > floor) {
      EXPECT_NEAR(cuts.ePlaneDbi[i], gain(i0 - i2), 2e-3);
    }
    if (gain(i0 + i2) > floor) {
      EXPECT_NEAR(cuts.hPlaneDbi[i], gain(i0 + i2), 2e-3);
    }
    if (i > 0 && gain(i2) > floor) {
      EXPECT_NEAR(cuts.cross45Dbi[i], gain(i2), 2e-3);
    }
  }
  ASSERT_TRUE(result.figures.crossPeakDb);
  EXPECT_LT(*result.figures.crossPeakDb, 0.0);
  EXPECT_EQ(cuts.cross45Dbi.front(), radiation::GAIN_FLOOR_DBI);  // J2(0) = 0: no cross-polar on the axis
}

// Uniform amplitude, phase alpha (rho/R)^2: on the axis int e^{j alpha t^2} ... gives the
// gain (pi D / lambda)^2 sinc^2(alpha / 2). Phases given wrapped into (-pi, pi].
TEST(FarField, DefocusedDiscLosesTheSincSquaredOnTheAxis) {
  for (double alpha : {0.0, PI, 2.5 * PI}) {
    SCOPED_TRACE(alpha);
    const auto wrapped = [alpha](double t) { return std::remainder(alpha * t * t, 2.0 * PI); };
    const auto result = farField(disc(30.0, 301, uniform, uniform, wrapped), WAVELENGTH, 1.0);
    const double sinc = alpha == 0 ? 1.0 : std::sin(alpha / 2) / (alpha / 2);
    EXPECT_NEAR(result.cuts.ePlaneDbi.front(), dB(std::pow(PI * 30.0 * sinc, 2)), 2e-3);
  }
}

// D = 4 pi U_max / int U dOmega; the phi-average of the total pattern is (G_E + G_H) / 2,
// as |I0 - I2 cos 2phi|^2 + |I2 sin 2phi|^2 averages to |I0|^2 + |I2|^2.
TEST(FarField, PatternIntegratedOverTheHemisphereGivesTheDirectivity) {
  const struct {
    double diameter;
    double (*amplitudeH)(double);
  } cases[] = {{20.0, uniform}, {20.0, parabolic}, {40.0, parabolic}};
  for (const auto& c : cases) {
    const auto result = farField(disc(c.diameter, 101, uniform, c.amplitudeH), WAVELENGTH, 0.01);
    const auto& cuts = result.cuts;
    double integral = 0.0, peak = 0.0;
    for (std::size_t i = 0; i < cuts.thetaDeg.size(); ++i) {
      const double g = 0.5 * (std::pow(10.0, cuts.ePlaneDbi[i] / 10) + std::pow(10.0, cuts.hPlaneDbi[i] / 10));
      const double term = g * std::sin(cuts.thetaDeg[i] * PI / 180.0);
      const double weight = (i == 0 || i + 1 == cuts.thetaDeg.size()) ? 0.5 : 1.0;
      integral += weight * term * 0.01 * PI / 180.0;
      peak = std::max(peak, std::pow(10.0, cuts.ePlaneDbi[i] / 10));
    }
    const double directivity = dB(peak / (2.0 * PI * integral / (4.0 * PI)));
    SCOPED_TRACE(c.diameter);
    EXPECT_NEAR(directivity, result.figures.directivityDbi, 0.05);
  }
}

TEST(FarField, ThetaGridEndsOnNinetyWhenTheStepDividesIt) {
  const struct {
    double step;
    std::size_t count;
    double last;
  } cases[] = {{0.05, 1801, 90.0}, {0.7, 129, 0.7 * 128}, {90.0, 2, 90.0}, {0.1, 901, 90.0}};
  for (const auto& c : cases) {
    const auto grid = radiation::thetaGrid(c.step);
    SCOPED_TRACE(c.step);
    ASSERT_EQ(grid.size(), c.count);
    EXPECT_DOUBLE_EQ(grid.back(), c.last);
  }
}

TEST(FarField, RefusesWhatItCannotIntegrate) {
  const ApertureField good = disc(10.0, 5, uniform, uniform);
  ApertureField negative = good;
  negative.rho[0] = -0.1;
  const struct {
    ApertureField field;
    double wavelength, step;
  } cases[] = {{negative, 1.0, 0.1}, {good, 0.0, 0.1}, {good, NAN, 0.1}, {good, 1.0, 0.0}, {good, 1.0, 91.0},
                {good, 10.0 / 2000.001, 0.1}};
  for (const auto& c : cases) EXPECT_THROW(farField(c.field, c.wavelength, c.step), std::invalid_argument);
}

// The electrical size: wavelengths across (the diameter over the wavelength)
// and turns of the phase, each checked against its cap on both sides.
TEST(FarField, ElectricalSizeHasCapsOnWavelengthsAndPhaseTurns) {
  // Steps of a third of a turn: three samples per turn, each step the short way round.
  const auto turning = [](double turns) {
    return [turns](double t) { return 2.0 * PI * turns * t; };
  };
  const struct {
    const char* what;
    ApertureField field;
    double wavelength;
    std::string problem;  // a part of it; empty: computed
  } cases[] = {
      {"2000 across", disc(2000.0, 5, uniform, uniform), 1.0, ""},
      {"2000.1 across", disc(2000.1, 5, uniform, uniform), 1.0, "2000.1 wavelengths across; at most 2000"},
      {"1e8 across, two rows", disc(1e8, 2, uniform, uniform), 1.0, "1e+08 wavelengths across"},
      {"999 turns", disc(10.0, 2998, uniform, uniform, turning(999.0)), 1.0, ""},
      {"1001 turns", disc(10.0, 3004, uniform, uniform, turning(1001.0)), 1.0, "turns 1001 times"},
  };
  for (const auto& c : cases) {
    const std::string problem = radiation::electricalSizeProblem(c.field, c.wavelength);
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "") << c.what;
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
    }
  }
}

// A stop asked for ends the computation within a few hundred angles.
TEST(FarField, StopsWhenTheCheckSaysSo) {
  const ApertureField field = disc(20.0, 21, uniform, uniform);
  int asked = 0;
  const radiation::StopCheck stopAtThirdAsk = [&asked] { return ++asked == 3; };
  EXPECT_THROW(farField(field, WAVELENGTH, 0.01, stopAtThirdAsk), radiation::Stopped);
  EXPECT_EQ(asked, 3);
  EXPECT_NO_THROW(farField(field, WAVELENGTH, 0.01, [] { return false; }));
}

// A disc of 2.5 inside half its radius and 1 outside: a step at R/2, and a
// pattern whose third lobe is its highest. Closed form, with x = k R sin theta
// and Lambda1(x) = 2 J1(x)/x:
//   F(x) = Lambda1(x) + 1.5 (1/2)^2 Lambda1(x/2),
//   gain = 4 pi^2 R^2 1.375^2 / (2.3125 lambda^2) (F(x) ((1 + cos theta)/2) / 1.375)^2.
// The sampled field keeps the step as a radius written twice.
TEST(FarField, SteppedDiscsHighestLobeIsThePeakSidelobe) {
  constexpr double R = 10.0;  // wavelengths
  ApertureField field;
  for (int i = 0; i <= 20; ++i) field.rho.push_back(0.5 * R * i / 20.0), field.amplitudeE.push_back(2.5);
  for (int i = 0; i <= 20; ++i) field.rho.push_back(0.5 * R + 0.5 * R * i / 20.0), field.amplitudeE.push_back(1.0);
  field.amplitudeH = field.amplitudeE;
  const auto lambda1 = [](double x) { return x < 1e-12 ? 1.0 : 2.0 * std::cyl_bessel_j(1.0, x) / x; };
  const auto relativeDb = [&](double thetaDeg) {
    const double theta = thetaDeg * PI / 180.0, x = 2.0 * PI * R * std::sin(theta);
    const double f = (lambda1(x) + 0.375 * lambda1(0.5 * x)) * 0.5 * (1.0 + std::cos(theta)) / 1.375;
    return 10.0 * std::log10(f * f);
  };
  // The closed form's lobes beyond its first minimum, on a dense grid.
  std::vector<double> lobes;
  double previous = relativeDb(0.0), current = relativeDb(0.001);
  bool pastMinimum = false;
  for (double t = 0.002; t <= 90.0; t += 0.001) {
    const double next = relativeDb(t);
    if (current < previous && current <= next) pastMinimum = true;
    if (pastMinimum && current > previous && current >= next) lobes.push_back(current);
    previous = current, current = next;
  }
  ASSERT_GE(lobes.size(), 4u);
  ASSERT_GT(lobes[2], lobes[0] + 10.0);  // the fixture: a third lobe well above the first
  ASSERT_GT(lobes[2], *std::max_element(lobes.begin() + 3, lobes.end()));
  ASSERT_GT(lobes[2], lobes[1]);

  const auto result = farField(field, WAVELENGTH, 0.05);
  const auto& f = result.figures;
  EXPECT_NEAR(f.directivityDbi, dB(4.0 * PI * PI * R * R * 1.375 * 1.375 / 2.3125), 0.01);
  ASSERT_TRUE(f.sidelobeEDb && f.peakSidelobeEDb && f.peakSidelobeHDb && f.peakSidelobeDb());
  EXPECT_NEAR(*f.sidelobeEDb, lobes[0], 0.02);
  EXPECT_NEAR(*f.peakSidelobeEDb, lobes[2], 0.01);
  EXPECT_NEAR(*f.peakSidelobeHDb, lobes[2], 0.01);
  EXPECT_NEAR(*f.peakSidelobeDb(), lobes[2], 0.01);
  // The step costs no accuracy: the cut follows the closed form within 0.01 dB
  // wherever it is within 40 dB of the peak.
  const auto& c = result.cuts;
  for (std::size_t i = 0; i < c.thetaDeg.size(); ++i) {
    const double expected = relativeDb(c.thetaDeg[i]);
    if (expected < -40.0) continue;
    EXPECT_NEAR(c.ePlaneDbi[i] - f.directivityDbi, expected, 0.01) << c.thetaDeg[i];
  }
}

// A radius written twice is a step; each side of it needs two radii.
TEST(FarField, StepsNeedTwoRadiiOnEachSide) {
  const auto problem = [](std::vector<double> rho) {
    ApertureField field{rho, std::vector<double>(rho.size(), 1.0), std::vector<double>(rho.size(), 1.0), {}, {}};
    return radiation::checkApertureField(field);
  };
  EXPECT_EQ(problem({0.0, 1.0, 1.0, 2.0}), "");
  const std::string twoEachSide = "two radii or more on each side of a step (a radius written twice) are expected";
  EXPECT_EQ(problem({0.0, 0.0, 1.0, 2.0}), twoEachSide);
  EXPECT_EQ(problem({0.0, 1.0, 2.0, 2.0}), twoEachSide);
  EXPECT_EQ(problem({0.0, 1.0, 1.0, 1.0, 2.0}), twoEachSide);
  EXPECT_EQ(problem({0.0, 1.0, 0.5, 2.0}), "radii rising strictly are expected");
}

}  // namespace
