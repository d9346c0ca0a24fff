/*
 * Reads beam figures off a pattern by using the grid only for starting points and for the extent
 * of the main beam, and taking every value from the function `at`, whose |co|^2 is the
 * directivity. The grid's strongest co-polar cell seeds a hill climb to the true peak. Four
 * half-cuts from that peak along the two principal planes give the half-power widths and first
 * sidelobes. A flood fill from the peak cell marks the main beam, and the strongest cell outside
 * it is climbed to a candidate peak sidelobe. The cross-polar peak comes from a climb on the cross
 * component.
 */
#include "physical_optics/pattern_figures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace physical_optics {
namespace {

constexpr double DEG = std::numbers::pi / 180.0;

double coOf(const PatternAt& at, Vec3 d) { return std::norm(at(d).co); }

// The direction at angle t (radians) from p along the great circle towards e.
Vec3 along(Vec3 p, Vec3 e, double t) { return unit(std::cos(t) * p + std::sin(t) * e); }

double crossOf(const PatternAt& at, Vec3 d) { return std::norm(at(d).cross); }

// The local maximum of a component's directivity near `start`, by a pattern
// search on the sphere whose step halves from `stepRad` to a millionth of it.
Vec3 climb(const PatternAt& at, Vec3 start, double stepRad, double& value,
           double (*component)(const PatternAt&, Vec3) = coOf) {
  Vec3 p = unit(start);
  value = component(at, p);
  // Halving from stepRad down to a millionth of it takes about twenty rounds, since 2^20 is about
  // 1e6.
  for (double step = stepRad; step > stepRad * 1e-6; step /= 2.0) {
    bool moved = true;
    while (moved) {
      moved = false;
      // A tangent basis at p: crossing with z degenerates near the poles, so x is used once |p.z|
      // reaches 0.9.
      Vec3 e1 = std::fabs(p.z) < 0.9 ? unit(cross(Vec3{0, 0, 1}, p)) : unit(cross(Vec3{1, 0, 0}, p));
      const Vec3 e2 = cross(p, e1);
      // Each better neighbour is taken at once, so p can move several times in one sweep; the
      // basis is rebuilt from the new p on the next sweep.
      for (const Vec3 e : {e1, e2, -1.0 * e1, -1.0 * e2}) {
        const Vec3 q = along(p, e, step);
        const double v = component(at, q);
        if (v > value) {
          value = v;
          p = q;
          moved = true;
        }
      }
    }
  }
  return p;
}

struct CutFigures {
  std::optional<double> halfPowerDeg;  // angle of the -3 dB point from the peak
  std::optional<double> firstSidelobe;  // linear, over the peak
  Vec3 sidelobeAt;
};

// One side of a principal cut from the peak p (directivity `peak`) towards e.
CutFigures cutSide(const PatternAt& at, Vec3 p, Vec3 e, double peak, double stepDeg) {
  CutFigures cut;
  const double step = stepDeg * DEG;
  // Normalised to the peak, so 0.5 is the -3 dB level.
  const auto value = [&](double t) { return coOf(at, along(p, e, t)) / peak; };
  double before = 1.0, previous = 1.0;
  bool pastNull = false;
  // The small allowance keeps the 90-degree sample from being lost to rounding in the running sum
  // of steps.
  for (double t = step; t <= 90.0 * DEG + 1e-12; t += step) {
    const double v = value(t);
    // The first sample below half power brackets the crossing with the sample before it, and sixty
    // bisections pin it down.
    if (!cut.halfPowerDeg && v < 0.5) {
      double low = t - step, high = t;
      for (int i = 0; i < 60; ++i) {
        const double middle = 0.5 * (low + high);
        (value(middle) >= 0.5 ? low : high) = middle;
      }
      cut.halfPowerDeg = 0.5 * (low + high) / DEG;
    }
    // A null is a sample no higher than the one before it and lower than the one after it; after a
    // null, the first sample at least as high as both neighbours is a lobe's top.
    if (!pastNull && v > previous && previous <= before) pastNull = true;
    else if (pastNull && v < previous && previous >= before) {
      // The lobe's top through the parabola of the last three samples.
      const double denominator = before - 2.0 * previous + v;
      const double shift = denominator != 0.0 ? 0.5 * (before - v) / denominator : 0.0;
      // Clamping keeps the refined top within the span of the three samples.
      const double top = t - step + std::clamp(shift, -1.0, 1.0) * step;
      const double atTop = value(top);
      // The larger of the sample and the refined point is kept, in case the refinement lands
      // lower.
      cut.firstSidelobe = std::max(previous, atTop);
      cut.sidelobeAt = along(p, e, atTop >= previous ? top : t - step);
      return cut;
    }
    before = previous;
    previous = v;
  }
  return cut;
}

// The higher first sidelobe of two sides of a cut.
const CutFigures& higherLobe(const CutFigures& a, const CutFigures& b) {
  // A side without a sidelobe yields the other; if neither has one, b is returned, and its empty
  // sidelobe passes through.
  if (!a.firstSidelobe) return b;
  if (!b.firstSidelobe) return a;
  return *a.firstSidelobe >= *b.firstSidelobe ? a : b;
}

std::optional<double> bothSides(std::optional<double> a, std::optional<double> b, bool sum) {
  if (!a || !b) return std::nullopt;
  // With sum set, the two half-angles add to a full width; a missing side leaves the whole figure
  // missing.
  return sum ? *a + *b : std::max(*a, *b);
}

double db(double ratio) { return 10.0 * std::log10(ratio); }

// The cells of the main beam: reached from `start` by steps that never rise.
std::vector<char> mainBeam(const PatternGrid& grid, const std::vector<double>& co, std::size_t start) {
  const std::size_t rows = grid.thetaDeg.size(), columns = grid.phiDeg.size();
  // The span counts one extra step, so columns 0, 10, ..., 350 give 360 and wrap round.
  const double span = columns > 1 ? grid.phiDeg.back() - grid.phiDeg.front() + (grid.phiDeg[1] - grid.phiDeg[0]) : 0.0;
  const bool wraps = columns > 2 && std::fabs(span - 360.0) < 1e-6;
  std::vector<char> inBeam(co.size(), 0);
  std::vector<std::size_t> todo{start};
  inBeam[start] = 1;
  const auto visit = [&](std::size_t from, std::size_t to) {
    // The relative allowance lets equal neighbours in despite rounding; any real rise stops the
    // fill, so the beam ends at the nulls.
    if (inBeam[to] || co[to] > co[from] * (1.0 + 1e-12)) return;
    inBeam[to] = 1;
    todo.push_back(to);
  };
  // Depth-first fill with an explicit stack; a cell is marked before it is pushed, so each cell is
  // pushed once at most.
  while (!todo.empty()) {
    const std::size_t cell = todo.back();
    todo.pop_back();
    const std::size_t row = cell / columns, column = cell % columns;
    if (row > 0) visit(cell, cell - columns);
    if (row + 1 < rows) visit(cell, cell + columns);
    if (column > 0) visit(cell, cell - 1);
    else if (wraps) visit(cell, cell + columns - 1);
    if (column + 1 < columns) visit(cell, cell + 1);
    else if (wraps) visit(cell, cell + 1 - columns);
    const double theta = grid.thetaDeg[row];
    if (theta == 0.0 || theta == 180.0) {  // one point: every azimuth is a neighbour
      for (std::size_t c = 0; c < columns; ++c) visit(cell, row * columns + c);
    }
  }
  return inBeam;
}

}  // namespace

void anglesOf(Vec3 d, double& thetaDeg, double& phiDeg) {
  // Clamping keeps acos defined when rounding pushes z just past 1 or -1.
  thetaDeg = std::acos(std::clamp(d.z, -1.0, 1.0)) / DEG;
  // On the axis the azimuth is undefined and 0 is reported.
  phiDeg = (d.x == 0.0 && d.y == 0.0) ? 0.0 : std::atan2(d.y, d.x) / DEG;
  if (phiDeg < 0.0) phiDeg += 360.0;
}

PatternFigures patternFigures(const PatternGrid& grid, const PatternAt& at, double cutStepDeg) {
  PatternFigures figures;
  std::vector<double> co(grid.values.size()), crossed(grid.values.size());
  for (std::size_t i = 0; i < co.size(); ++i) {
    co[i] = std::norm(grid.values[i].co);
    crossed[i] = std::norm(grid.values[i].cross);
  }
  // Ties go to the first cell; this cell seeds both the peak climb and the main-beam fill.
  const std::size_t best = static_cast<std::size_t>(std::max_element(co.begin(), co.end()) - co.begin());
  const std::size_t columns = grid.phiDeg.size();
  const auto cellDirection = [&](std::size_t cell) {
    return direction(grid.thetaDeg[cell / columns] * DEG, grid.phiDeg[cell % columns] * DEG);
  };
  // The climb starts at half the first row spacing, so it searches about the seed's own cell; with
  // a single row the cut step is used instead.
  const double gridStep = grid.thetaDeg.size() > 1 ? (grid.thetaDeg[1] - grid.thetaDeg[0]) * DEG : cutStepDeg * DEG;
  double peak = 0.0;
  const Vec3 p = climb(at, cellDirection(best), gridStep / 2.0, peak);
  anglesOf(p, figures.peakThetaDeg, figures.peakPhiDeg);
  figures.peakDbi = 10.0 * std::log10(peak);

  // e1 is x projected onto the tangent plane at p; when p lies along plus or minus x that
  // projection vanishes, and -z is used instead.
  const Vec3 e1 = std::fabs(p.x) < 1.0 - 1e-12 ? unit(Vec3{1, 0, 0} - p.x * p) : Vec3{0, 0, -1};
  const Vec3 e2 = cross(p, e1);
  const CutFigures ePlus = cutSide(at, p, e1, peak, cutStepDeg), eMinus = cutSide(at, p, -1.0 * e1, peak, cutStepDeg);
  const CutFigures hPlus = cutSide(at, p, e2, peak, cutStepDeg), hMinus = cutSide(at, p, -1.0 * e2, peak, cutStepDeg);
  figures.hpbwEDeg = bothSides(ePlus.halfPowerDeg, eMinus.halfPowerDeg, true);
  figures.hpbwHDeg = bothSides(hPlus.halfPowerDeg, hMinus.halfPowerDeg, true);
  const CutFigures& eLobe = higherLobe(ePlus, eMinus);
  const CutFigures& hLobe = higherLobe(hPlus, hMinus);
  if (eLobe.firstSidelobe) figures.firstSidelobeEDb = db(*eLobe.firstSidelobe);
  if (hLobe.firstSidelobe) figures.firstSidelobeHDb = db(*hLobe.firstSidelobe);

  const std::vector<char> inBeam = mainBeam(grid, co, best);
  std::optional<std::size_t> highest;
  for (std::size_t i = 0; i < co.size(); ++i) {
    if (!inBeam[i] && (!highest || co[i] > co[*highest])) highest = i;
  }
  const CutFigures& cutLobe = higherLobe(eLobe, hLobe);
  std::optional<double> lobe = cutLobe.firstSidelobe;
  Vec3 lobeAt = cutLobe.sidelobeAt;
  // The climbed lobe replaces the cuts' first sidelobe only when higher, so the peak sidelobe is
  // never below the higher first sidelobe.
  if (highest && co[*highest] > 0.0) {
    double top = 0.0;
    const Vec3 q = climb(at, cellDirection(*highest), gridStep / 2.0, top);
    if (!lobe || top / peak > *lobe) {
      lobe = top / peak;
      lobeAt = q;
    }
  }
  if (lobe && *lobe > 0.0) {
    figures.peakSidelobeDb = db(*lobe);
    anglesOf(lobeAt, figures.peakSidelobeThetaDeg, figures.peakSidelobePhiDeg);
  }
  const auto strongestCross = std::max_element(crossed.begin(), crossed.end());
  // An all-zero cross-polar grid leaves crossPeakDb empty.
  if (*strongestCross > 0.0) {
    double crossPeak = 0.0;
    climb(at, cellDirection(static_cast<std::size_t>(strongestCross - crossed.begin())), gridStep / 2.0, crossPeak, crossOf);
    figures.crossPeakDb = db(crossPeak / peak);
  }
  return figures;
}

PatternFigures patternFigures(const PatternGrid& grid, const PoFarField& field) {
  const PatternAt at = [&field](Vec3 d) {
    double theta = 0.0, phi = 0.0;
    anglesOf(d, theta, phi);
    return field.at(theta * DEG, phi * DEG);
  };
  // A tenth of lambda/D in degrees: a 1-unit wavelength on a 20-unit aperture gives 0.005 rad,
  // about 0.29 degrees.
  const double stepDeg = 0.1 * field.wavelength() / field.apertureDiameter() / DEG;
  return patternFigures(grid, at, stepDeg);
}

}  // namespace physical_optics
