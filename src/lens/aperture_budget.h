// The aperture budget of a design for a feed of given beamwidth: the taper
// figures of the dialogue's aperture analysis (integrated over the aperture
// radius on both sides), the spillover of the feed power that misses the lens,
// the aperture efficiency and the directivity. Numbers in, numbers out; double
// precision, like the synthesis the samples come from.
//
// Feed model: power pattern cos^n(theta/2), theta the angle from the axis at the
// feed, |level| dB below its peak at theta = beamwidth/2; a beamwidth of 0 (or
// below) is the isotropic feed, n = 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lens {

// Exponent n of cos^n(theta/2) that is |level| dB down at theta = beamwidth/2
// (beamwidth in degrees, 0 < beamwidth < 360); 0 for beamwidth <= 0.
double feedExponent(double beamwidth, double level);

// Share of the feed's power inside the half-angle thetaEdge (radians):
// 1 - cos^(n+2)(thetaEdge/2), the integral of cos^n(theta/2) sin(theta) from
// 0 to thetaEdge over the same from 0 to pi.
double powerInside(double exponent, double thetaEdge);

// Power density across the aperture, from power balance in each ray tube:
// cos^n(theta/2) sin(theta) |dtheta/drho| / rho, with dtheta/drho the slope of
// the natural cubic spline of feed angle over aperture radius at each sample,
// and the axis sample extrapolated by the cubic through samples 2..5.
// rho must rise strictly from the axis; at least 5 samples.
void apertureDensity(std::span<const double> theta, std::span<const double> rho, double exponent,
                     std::span<double> density);

// Taper loss 10 log10((int a u du)^2 / (int u du * int a^2 u du)) with
// a = sqrt(density) over u = rho/rho(N), by the trapezoid rule between the
// samples; 0 dB for a uniform aperture, negative otherwise.
double taperLossDb(std::span<const double> rho, std::span<const double> density);

// Directivity 10 log10(eta (pi d / lambda)^2) in dBi, eta given in dB.
double directivityDb(double efficiencyDb, double diameterMetres, double wavelengthMetres);

// Free-space wavelength in metres at a frequency in GHz.
double wavelengthMetres(double frequencyGHz);

struct Feed {
  double beamwidth = 0.0;  // degrees, full width; 0 for the isotropic feed
  double level = 0.0;      // dB at the beamwidth's edge, sign ignored
};

struct Budget {
  double exponent = 0.0;           // n of the feed pattern
  double taperLossDb = 0.0;        // amplitude taper loss
  double apertureTaperDb = 0.0;    // strongest over weakest density (infinite for a zero)
  double edgeAngle = 0.0;          // theta_e: feed angle of the rim sample, radians
  double spilloverDb = 0.0;        // 10 log10 of the power inside theta_e
  double efficiencyDb = 0.0;       // taper loss + spillover
  double diameter = 0.0;           // aperture diameter 2 rho(N), design units
  std::optional<double> directivityDbi;  // with a frequency and a unit
};

// Why a budget cannot be formed, or nothing.
enum class BudgetProblem { None, TooFewSamples, RadiusNotRising, DensityNotPositive };
std::string describe(BudgetProblem problem);

// The budget of the samples (feed angle theta, aperture radius rho). metresPerUnit
// and frequencyGHz, when both given, add the directivity.
BudgetProblem apertureBudget(std::span<const double> theta, std::span<const double> rho,
                             const Feed& feed, std::optional<double> metresPerUnit,
                             std::optional<double> frequencyGHz, Budget& budget);

}  // namespace lens
