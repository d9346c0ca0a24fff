#include "radiation/far_field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>

#include "radiation/aperture_quadrature.h"
#include "numeric/constants.h"

namespace radiation {
namespace {

constexpr double HALF_POWER = 0.5;  // the "-3 dB" beamwidth is the half-power width (-3.01 dB)
// The figures' angles are found to well under the 0.001 degree they are quoted to.
constexpr double ANGLE_TOLERANCE_DEG = 1e-6;

enum class Cut { E, H, Cross };

// Linear gains of the three cuts at one angle.
struct Gains {
  double e = 0.0, h = 0.0, cross = 0.0;
  double of(Cut cut) const { return cut == Cut::E ? e : cut == Cut::H ? h : cross; }
};

class Pattern {
 public:
  Pattern(const ApertureField& field, double wavelength)
      : quadrature_(field, wavelength),
        // G = (4 pi / lambda^2) |2 pi I|^2 obliquity^2 / int |E|^2 dA
        scale_(4.0 * std::numbers::pi / (wavelength * wavelength) * 4.0 * std::numbers::pi *
               std::numbers::pi / quadrature_.power()) {}

  Gains at(double thetaDeg) const {
    const double theta = thetaDeg * numeric::DEGREE;
    const ApertureIntegrals i = quadrature_.at(std::sin(theta));
    const double obliquity = 0.5 * (1.0 + std::cos(theta));
    const double factor = scale_ * obliquity * obliquity;
    return {factor * std::norm(i.i0 - i.i2), factor * std::norm(i.i0 + i.i2), factor * std::norm(i.i2)};
  }
  double at(double thetaDeg, Cut cut) const { return at(thetaDeg).of(cut); }

 private:
  ApertureQuadrature quadrature_;
  double scale_;
};

double dbi(double gain) { return gain > 0.0 ? std::max(GAIN_FLOOR_DBI, 10.0 * std::log10(gain)) : GAIN_FLOOR_DBI; }

// The cuts sampled finely enough to see every lobe: a few points per lobe,
// whose width in u = sin theta is about lambda / D.
struct SearchGrid {
  std::vector<double> thetaDeg;
  std::vector<Gains> gains;
};

// Angles between two asks of the stop check: a few milliseconds of work on
// the largest field.
constexpr std::size_t ANGLES_PER_STOP_CHECK = 256;

SearchGrid searchGrid(const Pattern& pattern, double wavelength, double diameter, const StopCheck& stopRequested) {
  const double stepDeg = std::min(0.25, wavelength / (8.0 * diameter) / numeric::DEGREE);
  SearchGrid grid;
  grid.thetaDeg = thetaGrid(90.0 / std::ceil(90.0 / stepDeg));
  for (std::size_t i = 0; i < grid.thetaDeg.size(); ++i) {
    if (i % ANGLES_PER_STOP_CHECK == 0) throwIfStopRequested(stopRequested);
    grid.gains.push_back(pattern.at(grid.thetaDeg[i]));
  }
  return grid;
}

// The maximum of f in [low, high] by golden-section search.
std::pair<double, double> goldenMaximum(const std::function<double(double)>& f, double low, double high) {
  const double ratio = 0.5 * (std::sqrt(5.0) - 1.0);
  double a = low, b = high;
  double c = b - ratio * (b - a), d = a + ratio * (b - a);
  double fc = f(c), fd = f(d);
  while (b - a > ANGLE_TOLERANCE_DEG) {
    if (fc >= fd) {
      b = d, d = c, fd = fc;
      c = b - ratio * (b - a), fc = f(c);
    } else {
      a = c, c = d, fc = fd;
      d = a + ratio * (b - a), fd = f(d);
    }
  }
  const double best = 0.5 * (a + b);
  return {best, f(best)};
}

// The largest value of a cut: on the axis, or refined around the grid's largest sample.
double refinedMaximum(const Pattern& pattern, const SearchGrid& grid, Cut cut, std::size_t index) {
  const double value = grid.gains[index].of(cut);
  if (index == 0 || index + 1 == grid.thetaDeg.size()) return value;
  const auto [where, refined] = goldenMaximum([&](double t) { return pattern.at(t, cut); },
                                              grid.thetaDeg[index - 1], grid.thetaDeg[index + 1]);
  return std::max(value, refined);
}

std::size_t largestSample(const SearchGrid& grid, Cut cut) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < grid.gains.size(); ++i) {
    if (grid.gains[i].of(cut) > grid.gains[best].of(cut)) best = i;
  }
  return best;
}

// The angle where the cut falls through `level`, between two samples that bracket it.
double crossing(const Pattern& pattern, Cut cut, double level, double above, double below) {
  while (below - above > ANGLE_TOLERANCE_DEG) {
    const double middle = 0.5 * (above + below);
    (pattern.at(middle, cut) >= level ? above : below) = middle;
  }
  return 0.5 * (above + below);
}

struct CutFigures {
  double peak = 0.0;
  std::optional<double> beamwidthDeg, sidelobeDb, peakSidelobeDb;
};

// The highest sample from `first` on, refined where it is a lobe inside the cut.
double highestFrom(const Pattern& pattern, const SearchGrid& grid, Cut cut, std::size_t first) {
  std::size_t best = first;
  for (std::size_t i = first + 1; i < grid.gains.size(); ++i) {
    if (grid.gains[i].of(cut) > grid.gains[best].of(cut)) best = i;
  }
  return best == first ? grid.gains[best].of(cut) : refinedMaximum(pattern, grid, cut, best);
}

CutFigures cutFigures(const Pattern& pattern, const SearchGrid& grid, Cut cut) {
  const std::size_t top = largestSample(grid, cut), count = grid.thetaDeg.size();
  CutFigures figures;
  figures.peak = refinedMaximum(pattern, grid, cut, top);
  const auto g = [&](std::size_t i) { return grid.gains[i].of(cut); };
  std::size_t i = top + 1;
  while (i < count && g(i) >= HALF_POWER * figures.peak) ++i;
  if (i == count) return figures;
  figures.beamwidthDeg =
      2.0 * crossing(pattern, cut, HALF_POWER * figures.peak, grid.thetaDeg[i - 1], grid.thetaDeg[i]);
  // The main beam ends at its first minimum; the first lobe follows it, the
  // peak sidelobe is the highest level anywhere beyond it.
  while (i + 1 < count && g(i + 1) <= g(i)) ++i;
  if (i + 1 >= count) return figures;
  const double highest = highestFrom(pattern, grid, cut, i);
  if (highest > 0.0) figures.peakSidelobeDb = 10.0 * std::log10(highest / figures.peak);
  while (i + 1 < count && g(i + 1) > g(i)) ++i;
  if (i + 1 >= count) return figures;
  const double lobe = refinedMaximum(pattern, grid, cut, i);
  if (lobe > 0.0) figures.sidelobeDb = 10.0 * std::log10(lobe / figures.peak);
  // Both refined apart: the first lobe is never above the peak sidelobe.
  if (figures.sidelobeDb && figures.peakSidelobeDb) {
    figures.peakSidelobeDb = std::max(*figures.peakSidelobeDb, *figures.sidelobeDb);
  }
  return figures;
}

}  // namespace

std::optional<double> PatternFigures::peakSidelobeDb() const {
  if (!peakSidelobeEDb || !peakSidelobeHDb) return peakSidelobeEDb ? peakSidelobeEDb : peakSidelobeHDb;
  return std::max(*peakSidelobeEDb, *peakSidelobeHDb);
}

std::vector<double> thetaGrid(double thetaStepDeg) {
  std::vector<double> theta;
  // A step that divides 90 within rounding ends on 90 exactly.
  const auto count = static_cast<std::size_t>(std::floor(90.0 / thetaStepDeg * (1.0 + 1e-12)));
  for (std::size_t i = 0; i <= count; ++i) theta.push_back(std::min(90.0, static_cast<double>(i) * thetaStepDeg));
  return theta;
}

std::string electricalSizeProblem(const ApertureField& field, double wavelength) {
  char text[160];
  const double across = 2.0 * field.rho.back() / wavelength;
  if (!(across <= MAX_WAVELENGTHS_ACROSS)) {
    std::snprintf(text, sizeof text, "the aperture is %.6g wavelengths across; at most %.0f can be computed",
                  across, MAX_WAVELENGTHS_ACROSS);
    return text;
  }
  const double turns = std::max(phaseTurning(field.phase), phaseTurning(field.phaseH)) / (2.0 * std::numbers::pi);
  if (!(turns <= MAX_PHASE_TURNS)) {
    std::snprintf(text, sizeof text, "the phase turns %.6g times across the aperture; at most %.0f can be computed",
                  turns, MAX_PHASE_TURNS);
    return text;
  }
  return {};
}

FarField farField(const ApertureField& field, double wavelength, double thetaStepDeg, const StopCheck& stopRequested) {
  const std::string problem = checkApertureField(field);
  if (!problem.empty()) throw std::invalid_argument("aperture field: " + problem);
  if (!(wavelength > 0.0) || !std::isfinite(wavelength)) throw std::invalid_argument("a wavelength above 0 is expected");
  if (!(thetaStepDeg > 0.0 && thetaStepDeg <= 90.0)) throw std::invalid_argument("a step in (0, 90] degrees is expected");
  const std::string size = electricalSizeProblem(field, wavelength);
  if (!size.empty()) throw std::invalid_argument(size);

  const Pattern pattern(normalisedToPeak(field), wavelength);
  FarField result;
  PatternCuts& cuts = result.cuts;
  cuts.thetaDeg = thetaGrid(thetaStepDeg);
  for (std::size_t i = 0; i < cuts.thetaDeg.size(); ++i) {
    if (i % ANGLES_PER_STOP_CHECK == 0) throwIfStopRequested(stopRequested);
    const Gains gains = pattern.at(cuts.thetaDeg[i]);
    cuts.ePlaneDbi.push_back(dbi(gains.e));
    cuts.hPlaneDbi.push_back(dbi(gains.h));
    cuts.cross45Dbi.push_back(dbi(gains.cross));
  }

  PatternFigures& figures = result.figures;
  figures.apertureDiameter = 2.0 * field.rho.back();
  const SearchGrid grid = searchGrid(pattern, wavelength, figures.apertureDiameter, stopRequested);
  const CutFigures e = cutFigures(pattern, grid, Cut::E), h = cutFigures(pattern, grid, Cut::H);
  const double peak = std::max(e.peak, h.peak);
  figures.directivityDbi = 10.0 * std::log10(peak);
  const double uniform = std::numbers::pi * figures.apertureDiameter / wavelength;
  figures.taperEfficiency = peak / (uniform * uniform);
  figures.hpbwEDeg = e.beamwidthDeg;
  figures.hpbwHDeg = h.beamwidthDeg;
  figures.sidelobeEDb = e.sidelobeDb;
  figures.sidelobeHDb = h.sidelobeDb;
  figures.peakSidelobeEDb = e.peakSidelobeDb;
  figures.peakSidelobeHDb = h.peakSidelobeDb;
  const double cross = refinedMaximum(pattern, grid, Cut::Cross, largestSample(grid, Cut::Cross));
  if (cross > 0.0) figures.crossPeakDb = 10.0 * std::log10(cross / peak);
  return result;
}

}  // namespace radiation
