/*
 * Computes the aperture budget of a lens design from samples of feed angle theta against aperture
 * radius rho. apertureBudget checks the samples, derives the feed exponent, and builds the density
 * through apertureDensity, which differentiates theta over rho by a natural spline. It then
 * reduces that density to the taper, taper loss, spillover, efficiency and, optionally, the
 * directivity. The helpers share no state: each result depends only on the arguments.
 */
#include "lens/aperture_budget.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace lens {
namespace {

constexpr double DEGREE = std::numbers::pi / 180.0;
constexpr double SPEED_OF_LIGHT = 299792458.0;  // metres per second
constexpr std::size_t AXIS_POINTS = 4;          // samples 2..5 carry the density to the axis

// Slopes at the knots of the natural cubic spline through (x(i), y(i)):
// the tridiagonal system of the dialogue's spline, solved without pivoting.
std::vector<double> naturalSplineSlopes(std::span<const double> x, std::span<const double> y) {
  const std::size_t N = x.size();
  std::vector<double> diagonal(N, 0.0), upper(N, 0.0), rhs(N, 0.0);
  // Each interval of width h adds 2/h to both end diagonals and 3*dy/h^2 to both right sides, with
  // 1/h off the diagonal; x must rise strictly.
  for (std::size_t i = 0; i + 1 < N; ++i) {
    const double inverse = 1.0 / (x[i + 1] - x[i]);
    const double term = 3.0 * (y[i + 1] - y[i]) * inverse * inverse;
    upper[i] = inverse;
    diagonal[i] += 2.0 * inverse;
    diagonal[i + 1] += 2.0 * inverse;
    rhs[i] += term;
    rhs[i + 1] += term;
  }
  // With positive 1/h terms the matrix is strictly diagonally dominant, so elimination without
  // pivoting never meets a zero pivot.
  for (std::size_t i = 1; i < N; ++i) {
    const double q = upper[i - 1] / diagonal[i - 1];
    diagonal[i] -= q * upper[i - 1];
    rhs[i] -= q * rhs[i - 1];
  }
  std::vector<double> slope(N, 0.0);
  slope[N - 1] = rhs[N - 1] / diagonal[N - 1];
  // The post-decrement runs k from N-2 down to 0.
  for (std::size_t k = N - 1; k-- > 0;) slope[k] = (rhs[k] - upper[k] * slope[k + 1]) / diagonal[k];
  return slope;
}

// Value at 0 of the cubic through (x(k), y(k)), k = 0..3, in Lagrange form.
double extrapolateToAxis(const double* x, const double* y) {
  double sum = 0.0;
  // For x = 1, 2, 3, 4 the weights at 0 come out 4, -6, 4, -1, summing to 1.
  for (std::size_t k = 0; k < AXIS_POINTS; ++k) {
    double p = 1.0;
    for (std::size_t j = 0; j < AXIS_POINTS; ++j) {
      if (j != k) p *= (0.0 - x[j]) / (x[k] - x[j]);
    }
    sum += p * y[k];
  }
  return sum;
}

}  // namespace

double feedExponent(double beamwidth, double level) {
  if (beamwidth <= 0.0) return 0.0;
  // Solves 10 log10(cos^n(beamwidth/4)) = -|level|; for example, beamwidth 120 and level 10 give
  // cos 30 = 0.866 and n = 10 / 0.625 = 16.
  return -std::fabs(level) / (10.0 * std::log10(std::cos(beamwidth * DEGREE / 4.0)));
}

double powerInside(double exponent, double thetaEdge) {
  // For n = 0 and thetaEdge = pi/2: 1 - cos^2(pi/4) = 0.5, half the power.
  return 1.0 - std::pow(std::cos(thetaEdge / 2.0), exponent + 2.0);
}

void apertureDensity(std::span<const double> theta, std::span<const double> rho, double exponent,
                     std::span<double> density) {
  const std::vector<double> slope = naturalSplineSlopes(rho, theta);
  // Index 0 is skipped because rho there may be 0, which would divide by zero.
  for (std::size_t i = 1; i < rho.size(); ++i) {
    density[i] = std::pow(std::cos(theta[i] / 2.0), exponent) * std::sin(theta[i]) *
                 std::fabs(slope[i]) / rho[i];
  }
  // On the axis the balance is 0/0.
  density[0] = extrapolateToAxis(&rho[1], &density[1]);
}

double taperLossDb(std::span<const double> rho, std::span<const double> density) {
  const double edge = rho.back();
  double I1 = 0.0, I2 = 0.0;
  for (std::size_t i = 0; i + 1 < rho.size(); ++i) {
    const double u = rho[i] / edge, v = rho[i + 1] / edge;
    // sqrt needs density >= 0, which apertureBudget checks before calling this.
    I1 += 0.5 * (v - u) * (u * std::sqrt(density[i]) + v * std::sqrt(density[i + 1]));
    I2 += 0.5 * (v - u) * (u * density[i] + v * density[i + 1]);
  }
  // The factor 2 undoes the integral of u du = 1/2; a uniform density with rho[0] = 0 gives I1 =
  // I2 = 1/2 and 0 dB.
  return 10.0 * std::log10(2.0 * I1 * I1 / I2);
}

double wavelengthMetres(double frequencyGHz) { return SPEED_OF_LIGHT / (frequencyGHz * 1e9); }

double directivityDb(double efficiencyDb, double diameterMetres, double wavelengthMetres) {
  const double ratio = std::numbers::pi * diameterMetres / wavelengthMetres;
  return efficiencyDb + 10.0 * std::log10(ratio * ratio);
}

std::string describe(BudgetProblem problem) {
  switch (problem) {
    case BudgetProblem::None: return "the budget is formed";
    case BudgetProblem::TooFewSamples: return "the aperture budget needs at least 5 samples";
    case BudgetProblem::RadiusNotRising:
      return "the aperture radius does not rise from the axis to the rim";
    case BudgetProblem::DensityNotPositive:
      return "the aperture density is negative or not a number somewhere";
  }
  return "unknown problem";
}

BudgetProblem apertureBudget(std::span<const double> theta, std::span<const double> rho,
                             const Feed& feed, std::optional<double> metresPerUnit,
                             std::optional<double> frequencyGHz, Budget& budget) {
  const std::size_t N = rho.size();
  if (N < 5) return BudgetProblem::TooFewSamples;
  for (std::size_t i = 0; i < N; ++i) {
    // A non-finite angle is also reported as RadiusNotRising.
    if (!std::isfinite(theta[i]) || !std::isfinite(rho[i])) return BudgetProblem::RadiusNotRising;
    if (i > 0 && !(rho[i] > rho[i - 1])) return BudgetProblem::RadiusNotRising;
  }
  budget.exponent = feedExponent(feed.beamwidth, feed.level);
  std::vector<double> density(N);
  apertureDensity(theta, rho, budget.exponent, density);
  const auto [weakest, strongest] = std::minmax_element(density.begin(), density.end());
  // The negated comparisons make a NaN fail each test.
  if (!(*weakest >= 0.0) || !std::isfinite(*strongest) || !(*strongest > 0.0)) {
    return BudgetProblem::DensityNotPositive;
  }
  budget.apertureTaperDb = *weakest > 0.0 ? 10.0 * std::log10(*strongest / *weakest)
                                          : std::numeric_limits<double>::infinity();
  budget.taperLossDb = taperLossDb(rho, density);
  // A loss that is not finite, such as the log of zero, is reported as a density problem.
  if (!std::isfinite(budget.taperLossDb)) return BudgetProblem::DensityNotPositive;
  budget.edgeAngle = theta[N - 1];
  budget.spilloverDb = 10.0 * std::log10(powerInside(budget.exponent, budget.edgeAngle));
  budget.efficiencyDb = budget.taperLossDb + budget.spilloverDb;
  budget.diameter = 2.0 * rho[N - 1];
  // Without both values, directivityDbi keeps whatever the caller's budget held.
  if (metresPerUnit && frequencyGHz) {
    budget.directivityDbi = directivityDb(budget.efficiencyDb, budget.diameter * *metresPerUnit,
                                          wavelengthMetres(*frequencyGHz));
  }
  return BudgetProblem::None;
}

}  // namespace lens
