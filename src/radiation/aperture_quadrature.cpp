/*
 * Turns a sampled aperture field into weighted Gauss-Legendre nodes once, so that each later
 * evaluation of I0 and I2 is a plain weighted sum of tabulated J0 and J2. The constructor first
 * forms two complex combinations of the E and H fields. It then splits the radii into smooth
 * pieces, sizes each piece's panels with panelsOf, and resamples each combination onto the panel
 * nodes by spline. Finally it folds the node weights and rho into the stored values. The
 * BesselTable is sized for the largest argument at() can ask for: k times the rim radius, at u =
 * 1.
 */
#include "radiation/aperture_quadrature.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace radiation {
namespace {

// Slopes of the one parabola through three points, which is what the not-a-knot spline becomes
// with three samples. For y = x^2 at x = 0, 1, 2: d0 = 1, d1 = 3 and curvature = 1, so the slopes
// are 0, 2 and 4.
std::vector<double> parabolaSlopes(const std::vector<double>& x, const std::vector<double>& y) {
  const double h0 = x[1] - x[0], h1 = x[2] - x[1];
  const double d0 = (y[1] - y[0]) / h0, d1 = (y[2] - y[1]) / h1;
  const double curvature = (d1 - d0) / (h0 + h1);  // half the second derivative
  return {d0 - curvature * h0, d0 + curvature * h0, d1 + curvature * h1};
}

// Thomas's algorithm on rows (lower, diagonal, upper) = right.
std::vector<double> solveTridiagonal(std::vector<double> lower, std::vector<double> diagonal,
                                     std::vector<double> upper, std::vector<double> right) {
  // Forward elimination, then back substitution, without pivoting, so every diagonal must stay
  // nonzero as it is reduced. lower[0] and upper[n-1] are never read, and n must be at least 1.
  const std::size_t n = diagonal.size();
  for (std::size_t i = 1; i < n; ++i) {
    const double factor = lower[i] / diagonal[i - 1];
    diagonal[i] -= factor * upper[i - 1];
    right[i] -= factor * right[i - 1];
  }
  right[n - 1] /= diagonal[n - 1];
  for (std::size_t i = n - 1; i-- > 0;) right[i] = (right[i] - upper[i] * right[i + 1]) / diagonal[i];
  return right;
}

// Value of the Hermite cubic of interval i at x.
double hermiteAt(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& s,
                 std::size_t i, double at) {
  // t runs from 0 at x[i] to 1 at x[i+1]. The slopes are multiplied by h because the Hermite basis
  // is written per unit of t.
  const double h = x[i + 1] - x[i], t = (at - x[i]) / h;
  const double t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * y[i] + (t3 - 2 * t2 + t) * h * s[i] + (3 * t2 - 2 * t3) * y[i + 1] +
         (t3 - t2) * h * s[i + 1];
}

// The spline through (x, y) at the rising points `at`, all within [x0, xn].
std::vector<double> resample(const std::vector<double>& x, const std::vector<double>& y,
                             const std::vector<double>& at) {
  const std::vector<double> slopes = splineSlopes(x, y);
  std::vector<double> values(at.size());
  // interval only moves forward and stops at the last one (n - 2), so rising targets cost a single
  // pass, and a target equal to a sample stays in the interval that ends there. With x = {0, 1, 2}
  // and at = {0.5, 1.5}, the intervals used are 0 and then 1.
  std::size_t interval = 0;
  for (std::size_t j = 0; j < at.size(); ++j) {
    while (interval + 2 < x.size() && at[j] > x[interval + 1]) ++interval;
    values[j] = hermiteAt(x, y, slopes, interval, at[j]);
  }
  return values;
}

}  // namespace

double phaseTurning(const std::vector<double>& phase) {
  double turning = 0.0;
  for (std::size_t i = 1; i < phase.size(); ++i) {
    // std::remainder folds each step into [-pi, pi], so a jump from 3.0 to -3.0 radians counts as
    // about 0.283, not 6.
    turning += std::abs(std::remainder(phase[i] - phase[i - 1], 2.0 * std::numbers::pi));
  }
  return turning;
}

std::vector<double> splineSlopes(const std::vector<double>& x, const std::vector<double>& y) {
  const std::size_t n = x.size();
  // Two samples give a straight line and three give the parabola. Only from four samples on does
  // the system below apply, since it reads h[n - 3].
  if (n == 2) {
    const double d = (y[1] - y[0]) / (x[1] - x[0]);
    return {d, d};
  }
  if (n == 3) return parabolaSlopes(x, y);
  std::vector<double> h(n - 1), d(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    h[i] = x[i + 1] - x[i];
    d[i] = (y[i + 1] - y[i]) / h[i];
  }
  std::vector<double> lower(n, 0.0), diagonal(n), upper(n, 0.0), right(n);
  // Not-a-knot: the third derivative is continuous at the second and last-but-one samples.
  diagonal[0] = h[1];
  upper[0] = h[0] + h[1];
  right[0] = ((h[0] + 2.0 * (h[0] + h[1])) * h[1] * d[0] + h[0] * h[0] * d[1]) / (h[0] + h[1]);
  // Interior rows make the second derivative continuous at each inner sample: h[i] s[i-1] + 2
  // (h[i-1] + h[i]) s[i] + h[i-1] s[i+1] = 3 (h[i] d[i-1] + h[i-1] d[i]).
  for (std::size_t i = 1; i + 1 < n; ++i) {
    lower[i] = h[i];
    diagonal[i] = 2.0 * (h[i - 1] + h[i]);
    upper[i] = h[i - 1];
    right[i] = 3.0 * (h[i] * d[i - 1] + h[i - 1] * d[i]);
  }
  const double a = h[n - 3], b = h[n - 2];
  lower[n - 1] = a + b;
  diagonal[n - 1] = a;
  right[n - 1] = (b * b * d[n - 3] + (2.0 * (a + b) + b) * a * d[n - 2]) / (a + b);
  return solveTridiagonal(lower, diagonal, upper, right);
}

GaussRule gaussLegendre(int count) {
  GaussRule rule;
  for (int i = 1; i <= count; ++i) {
    // Newton's method on P_count from the usual cosine estimate of the i-th root.
    double x = std::cos(std::numbers::pi * (i - 0.25) / (count + 0.5)), slope = 0.0;
    for (int iteration = 0; iteration < 100; ++iteration) {
      double p0 = 1.0, p1 = x;
      for (int n = 2; n <= count; ++n) {
        const double p2 = ((2.0 * n - 1.0) * x * p1 - (n - 1.0) * p0) / n;
        p0 = p1;
        p1 = p2;
      }
      // P'_count comes from the recurrence's last two values, count (x P_count - P_count-1) / (x^2
      // - 1). Its final value also gives the weight 2 / ((1 - x^2) P'^2).
      slope = count * (x * p1 - p0) / (x * x - 1.0);
      const double step = p1 / slope;
      x -= step;
      if (std::abs(step) < 1e-16) break;
    }
    // Rising order: the resampling walks the spline's intervals forward.
    rule.nodes.insert(rule.nodes.begin(), x);
    rule.weights.insert(rule.weights.begin(), 2.0 / ((1.0 - x * x) * slope * slope));
  }
  return rule;
}

namespace {

// Panels for a piece of the field: a wavelength of radius and a turn of the
// phase each at most, and the piece's share of the minimum count.
int panelsOf(const ApertureField& field, FieldPiece piece, double wavelength) {
  const double start = field.rho[piece.first], end = field.rho[piece.last];
  const double share = (end - start) / (field.rho.back() - field.rho.front());
  // An absent phase slices to an empty vector, for which phaseTurning returns 0.
  const auto slice = [&](const std::vector<double>& phase) {
    return phase.empty() ? std::vector<double>()
                         : std::vector<double>(phase.begin() + piece.first, phase.begin() + piece.last + 1);
  };
  const double turning = std::max(phaseTurning(slice(field.phase)), phaseTurning(slice(field.phaseH)));
  const double periods = (end - start) / wavelength + turning / (2.0 * std::numbers::pi);
  // The 1e-9 keeps a share that rounds to just above a whole number from gaining a panel. Take a
  // piece covering half of the radii, 10 wavelengths of radius and no phase turning: least =
  // ceil(8) = 8 and periods = 10, so it gets 10 panels.
  const int least = std::max(1, static_cast<int>(std::ceil(ApertureQuadrature::MIN_PANELS * share - 1e-9)));
  return std::max(least, static_cast<int>(std::ceil(periods)));
}

std::vector<double> part(const std::vector<double>& values, FieldPiece piece) {
  return {values.begin() + static_cast<std::ptrdiff_t>(piece.first),
          values.begin() + static_cast<std::ptrdiff_t>(piece.last) + 1};
}

}  // namespace

ApertureQuadrature::ApertureQuadrature(const ApertureField& field, double wavelength)
    : wavenumber_(2.0 * std::numbers::pi / wavelength),
      bessel_(2.0 * std::numbers::pi / wavelength * field.rho.back()) {
  // a0 and a2 times exp(j phase), as real and imaginary parts: no phase to unwrap.
  const std::size_t count = field.rho.size();
  std::vector<double> c0Re(count), c0Im(count), c2Re(count), c2Im(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double phaseE = field.phase.empty() ? 0.0 : field.phase[i];
    const double phaseH = field.phaseH.empty() ? phaseE : field.phaseH[i];
    const double eRe = 0.5 * field.amplitudeE[i] * std::cos(phaseE), eIm = 0.5 * field.amplitudeE[i] * std::sin(phaseE);
    const double hRe = 0.5 * field.amplitudeH[i] * std::cos(phaseH), hIm = 0.5 * field.amplitudeH[i] * std::sin(phaseH);
    // With e = a_E e^{j phaseE} / 2 and h formed the same way, c0 = e + h and c2 = e - h. The
    // halves make c0 + c2 give back a_E e^{j phaseE} and c0 - c2 give back a_H e^{j phaseH}.
    c0Re[i] = eRe + hRe;
    c0Im[i] = eIm + hIm;
    c2Re[i] = eRe - hRe;
    c2Im[i] = eIm - hIm;
  }
  // Each smooth piece on panels of its own, its own spline through its samples.
  const GaussRule rule = gaussLegendre(NODES_PER_PANEL);
  std::vector<double> weights;
  for (const FieldPiece piece : smoothPieces(field.rho)) {
    const double start = field.rho[piece.first], end = field.rho[piece.last];
    const int panels = panelsOf(field, piece, wavelength);
    const double width = (end - start) / panels;
    std::vector<double> nodes;
    for (int p = 0; p < panels; ++p) {
      const double middle = start + (p + 0.5) * width;
      for (int q = 0; q < NODES_PER_PANEL; ++q) {
        // Node q of the panel is mapped from [-1, 1] onto the panel about its middle. Its weight
        // carries the half width of that map and the rho of rho drho.
        nodes.push_back(middle + 0.5 * width * rule.nodes[q]);
        weights.push_back(0.5 * width * rule.weights[q] * nodes.back());
      }
    }
    const std::vector<double> rho = part(field.rho, piece);
    // The four real series are resampled separately onto the same nodes and appended, so index j
    // of rho_ and of each w array names the same node across all pieces.
    for (auto [values, target] : {std::pair{&c0Re, &w0Re_}, {&c0Im, &w0Im_}, {&c2Re, &w2Re_}, {&c2Im, &w2Im_}}) {
      const std::vector<double> resampled = resample(rho, part(*values, piece), nodes);
      target->insert(target->end(), resampled.begin(), resampled.end());
    }
    rho_.insert(rho_.end(), nodes.begin(), nodes.end());
  }
  // The power sum must use the resampled values before the weights are folded in below; otherwise
  // each term would carry its weight twice.
  double sum = 0.0;
  for (std::size_t j = 0; j < rho_.size(); ++j) {
    // a_E^2 + a_H^2 = 2 (|a0|^2 + |a2|^2)
    sum += weights[j] * 2.0 *
           (w0Re_[j] * w0Re_[j] + w0Im_[j] * w0Im_[j] + w2Re_[j] * w2Re_[j] + w2Im_[j] * w2Im_[j]);
    w0Re_[j] *= weights[j];
    w0Im_[j] *= weights[j];
    w2Re_[j] *= weights[j];
    w2Im_[j] *= weights[j];
  }
  power_ = std::numbers::pi * sum;
}

ApertureIntegrals ApertureQuadrature::at(double u) const {
  const double scale = wavenumber_ * u;
  double s0Re = 0.0, s0Im = 0.0, s2Re = 0.0, s2Im = 0.0;
  const std::size_t count = rho_.size();
  // Each node costs one table look-up. The table covers scale * rho_[j] because u <= 1 keeps that
  // argument within k times the rim radius.
  for (std::size_t j = 0; j < count; ++j) {
    const BesselPair b = bessel_(scale * rho_[j]);
    s0Re += w0Re_[j] * b.j0;
    s0Im += w0Im_[j] * b.j0;
    s2Re += w2Re_[j] * b.j2;
    s2Im += w2Im_[j] * b.j2;
  }
  return {{s0Re, s0Im}, {s2Re, s2Im}};
}

}  // namespace radiation
