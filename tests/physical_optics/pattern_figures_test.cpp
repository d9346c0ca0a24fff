// The figures of a pattern, on patterns made up here whose figures are known
// by construction: a main beam cos^2(pi t / 4) over the angle t from the beam
// (half power at 1 deg, nulls every 2 deg), then lobes sin^2 between the
// nulls at chosen heights; a spot lobe off the principal planes; a beam
// steered away from the axis.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "physical_optics/pattern_figures.h"

namespace {

using namespace physical_optics;
constexpr double DEG = std::numbers::pi / 180.0;

struct Spot {
  double thetaDeg, phiDeg, levelDb;
};

struct MadeUpPattern {
  Vec3 beam{0.0, 0.0, 1.0};
  std::vector<double> lobesDb;  // lobe i between the nulls at 2i and 2i + 2 deg
  std::optional<Spot> spot;
  double crossDb = -30.0;       // cross-polar at its peak in the 45 deg planes, over the beam

  FarFieldValue operator()(Vec3 d) const {
    const double t = std::acos(std::clamp(dot(unit(d), beam), -1.0, 1.0)) / DEG;
    double power = 1e-9;
    if (t < 2.0) {
      power = std::pow(std::cos(std::numbers::pi * t / 4.0), 2);
    } else if (t < 2.0 + 2.0 * lobesDb.size()) {
      const auto lobe = static_cast<std::size_t>(t / 2.0) - 1;
      power += std::pow(10.0, lobesDb[lobe] / 10.0) * std::pow(std::sin(std::numbers::pi * (t - 2.0 * (lobe + 1)) / 2.0), 2);
    }
    if (spot) {
      const double away = std::acos(std::clamp(dot(unit(d), direction(spot->thetaDeg * DEG, spot->phiDeg * DEG)), -1.0, 1.0)) / DEG;
      power += std::pow(10.0, spot->levelDb / 10.0) * std::exp(-away * away);
    }
    const double phi = std::atan2(d.y, d.x);
    const double crossed = power * std::pow(10.0, crossDb / 10.0) * std::pow(std::sin(2.0 * phi), 2);
    return {std::sqrt(power), std::sqrt(crossed)};
  }
};

PatternGrid gridOf(const MadeUpPattern& pattern) {
  PatternGrid grid;
  for (double t = 0.0; t <= 90.0; t += 0.5) grid.thetaDeg.push_back(t);
  for (double p = 0.0; p < 360.0; p += 0.5) grid.phiDeg.push_back(p);
  for (double t : grid.thetaDeg) {
    for (double p : grid.phiDeg) grid.values.push_back(pattern(direction(t * DEG, p * DEG)));
  }
  return grid;
}

TEST(PatternFigures, ReadsPeakWidthsAndLobesWhereverTheyLie) {
  struct Case {
    const char* name;
    MadeUpPattern pattern;
    double peakThetaDeg, peakPhiDeg;
    double firstSidelobeDb, peakSidelobeDb, peakSidelobeThetaDeg, peakSidelobePhiDeg;
    double crossPeakDb;  // the made-up cross-polar pattern peaks in the 45 deg planes
  };
  const Vec3 steered = direction(20.0 * DEG, 180.0 * DEG);
  const Case cases[] = {
      {"the third lobe highest", {{0, 0, 1}, {-20, -25, -14, -30}, std::nullopt}, 0, 0, -20, -14, 7, -1, -30},
      {"the first lobe highest", {{0, 0, 1}, {-17.6, -24, -28}, std::nullopt}, 0, 0, -17.6, -17.6, 3, -1, -30},
      {"a spot lobe off the principal planes", {{0, 0, 1}, {-20, -25, -14}, Spot{30, 45, -10}}, 0, 0, -20, -10, 30, 45, -30},
      {"a beam steered to 20 deg", {steered, {-20, -25, -14, -30}, std::nullopt}, 20, 180, -20, -14, -1, -1, 0},
  };
  for (const Case& c : cases) {
    const PatternAt at = [&c](Vec3 d) { return c.pattern(d); };
    const PatternFigures f = patternFigures(gridOf(c.pattern), at, 0.05);
    EXPECT_NEAR(f.peakThetaDeg, c.peakThetaDeg, 1e-3) << c.name;
    if (c.peakThetaDeg > 0.0) EXPECT_NEAR(f.peakPhiDeg, c.peakPhiDeg, 1e-3) << c.name;
    EXPECT_NEAR(f.peakDbi, 0.0, 1e-6) << c.name;
    ASSERT_TRUE(f.hpbwEDeg && f.hpbwHDeg && f.firstSidelobeEDb && f.firstSidelobeHDb && f.peakSidelobeDb) << c.name;
    EXPECT_NEAR(*f.hpbwEDeg, 2.0, 1e-6) << c.name;
    EXPECT_NEAR(*f.hpbwHDeg, 2.0, 1e-6) << c.name;
    EXPECT_NEAR(*f.firstSidelobeEDb, c.firstSidelobeDb, 0.01) << c.name;
    EXPECT_NEAR(*f.firstSidelobeHDb, c.firstSidelobeDb, 0.01) << c.name;
    EXPECT_NEAR(*f.peakSidelobeDb, c.peakSidelobeDb, 0.01) << c.name;
    if (c.peakSidelobeThetaDeg >= 0.0) EXPECT_NEAR(f.peakSidelobeThetaDeg, c.peakSidelobeThetaDeg, 0.05) << c.name;
    if (c.peakSidelobePhiDeg >= 0.0) EXPECT_NEAR(f.peakSidelobePhiDeg, c.peakSidelobePhiDeg, 0.05) << c.name;
    ASSERT_TRUE(f.crossPeakDb) << c.name;
    if (c.crossPeakDb < 0.0) EXPECT_NEAR(*f.crossPeakDb, c.crossPeakDb, 0.01) << c.name;
  }
}

TEST(PatternFigures, ABeamWithoutNullsHasNoSidelobe) {
  MadeUpPattern pattern;
  const PatternAt broad = [](Vec3 d) { return FarFieldValue{std::sqrt(std::max(0.0, d.z)), 0.0}; };  // cos(theta)
  PatternGrid grid;
  for (double t = 0.0; t <= 90.0; t += 1.0) grid.thetaDeg.push_back(t);
  for (double p = 0.0; p < 360.0; p += 5.0) grid.phiDeg.push_back(p);
  for (double t : grid.thetaDeg) {
    for (double p : grid.phiDeg) grid.values.push_back(broad(direction(t * DEG, p * DEG)));
  }
  const PatternFigures f = patternFigures(grid, broad, 0.1);
  ASSERT_TRUE(f.hpbwEDeg);
  EXPECT_NEAR(*f.hpbwEDeg, 120.0, 1e-6);  // cos(theta) = 1/2
  EXPECT_FALSE(f.firstSidelobeEDb);
  EXPECT_FALSE(f.peakSidelobeDb);
  EXPECT_FALSE(f.crossPeakDb);
}

}  // namespace
