#include "radiation/analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "numeric/constants.h"
#include "radiation/transmission.h"

namespace radiation {
namespace {

constexpr int64_t FIRST_SAMPLES = 33;            // 2^k + 1, so that every other sample is a sampling too
constexpr int64_t LAST_SAMPLES = 65537;
constexpr double WARNING_MARGIN_DEG = 2.0;       // closeness to total internal reflection worth a warning
// Where the models behind the budget and the aperture integral stop being
// trustworthy: an aperture too small for a far field built from its plane
// alone, a feed in the lens's near field (its pattern is a far-field one), a
// grazing ray on the feed-side face (Fresnel of a plane wave on a plane).
constexpr double LEAST_APERTURE_WAVELENGTHS = 5.0;
constexpr double LEAST_FEED_DISTANCE_WAVELENGTHS = 3.0;
constexpr double LARGEST_FEED_INCIDENCE_DEG = 75.0;
// A change between neighbouring radii of the aperture field above this share
// of its strongest amplitude is a step the sampling does not resolve.
constexpr double UNRESOLVED_STEP_SHARE = 0.5;

// What the analysis needs of the request, in the design's units.
struct Setup {
  double n = 0.0;
  std::optional<double> wavelength;  // free-space wavelength, design units
  double lossTangent = 0.0;
  bool matchInner = false, matchOuter = false;
};

// One ray of the analysis sampling, from the feed to the aperture plane.
struct Ray {
  double r = 0.0;      // radius of the given face's point
  double theta = 0.0;  // angle at the feed
  double rho = 0.0;    // aperture radius
  PolarisedTransmission faces;  // power through both faces
  double keep = 1.0;            // share left after the dielectric loss
  double outerMarginDeg = 0.0;  // how far short of total internal reflection at the outer face
  double feedDistance = 0.0;    // from the feed to the feed-side face
  double innerIncidenceDeg = 0.0;
};

struct Direction {
  double z = 0.0, r = 0.0;
};

// Cosine of the incidence angle at a face that turns direction a (index na)
// into b (index nb): the normal lies along na a - nb b (Snell's law, both
// directions going the same way through the face).
double incidenceCosine(Direction a, double na, Direction b, double nb) {
  const double z = na * a.z - nb * b.z, r = na * a.r - nb * b.r;
  return std::min(1.0, std::fabs(a.z * z + a.r * r) / std::hypot(z, r));
}

PolarisedTransmission throughFace(double n1, double n2, double cosIncidence, bool matched) {
  return matched ? matchedTransmission(n1, n2, cosIncidence) : fresnelTransmission(n1, n2, cosIncidence);
}

std::vector<Ray> traceRays(const lens::Design& design, const Setup& setup) {
  const double n = setup.n;
  const double criticalDeg = std::asin(criticalSine(n, 1.0)) / numeric::DEGREE;
  std::vector<Ray> rays(design.samples.size());
  Direction inside{1.0, 0.0};
  for (std::size_t i = 0; i < rays.size(); ++i) {
    const lens::Sample& s = design.samples[i];
    const double feedDistance = std::hypot(s.z1, s.r1);
    const Direction feed{s.z1 / feedDistance, s.r1 / feedDistance};
    // A ray of no length inside (a sharp rim) keeps the direction of its neighbour.
    if (s.pathLength > 1e-12 * feedDistance) {
      inside = {(s.z2 - s.z1) / s.pathLength, (s.r2 - s.r1) / s.pathLength};
    }
    const double cosInner = incidenceCosine(feed, 1.0, inside, n);
    const double cosOuter = incidenceCosine(inside, n, {1.0, 0.0}, 1.0);
    const auto inner = throughFace(1.0, n, cosInner, setup.matchInner);
    const auto outer = throughFace(n, 1.0, cosOuter, setup.matchOuter);
    Ray& ray = rays[i];
    ray.r = design.step * static_cast<double>(i);
    ray.theta = s.feedAngle;
    ray.rho = s.r2;
    ray.faces = {inner.te * outer.te, inner.tm * outer.tm};
    if (setup.lossTangent > 0.0) ray.keep = dielectricKeep(n, setup.lossTangent, s.pathLength, *setup.wavelength);
    ray.outerMarginDeg = criticalDeg - std::acos(cosOuter) / numeric::DEGREE;
    ray.feedDistance = feedDistance;
    ray.innerIncidenceDeg = std::acos(cosInner) / numeric::DEGREE;
  }
  return rays;
}

// d/dr of a function odd in r (theta and rho of a rotationally symmetric
// lens), sampled at every stride-th ray, step h: fourth-order differences,
// central where there is room (the odd continuation past the axis), one-sided
// at the rim.
template <class Value>
std::vector<double> oddDerivative(const std::vector<Ray>& rays, std::size_t stride, double h, Value value) {
  const std::size_t M = (rays.size() - 1) / stride + 1;
  const auto f = [&](std::ptrdiff_t k) {
    return k >= 0 ? value(rays[static_cast<std::size_t>(k) * stride])
                  : -value(rays[static_cast<std::size_t>(-k) * stride]);
  };
  std::vector<double> slope(M);
  for (std::size_t j = 0; j < M; ++j) {
    const auto k = static_cast<std::ptrdiff_t>(j);
    if (j + 2 < M) {
      slope[j] = (f(k - 2) - 8.0 * f(k - 1) + 8.0 * f(k + 1) - f(k + 2)) / (12.0 * h);
    } else if (j + 2 == M) {
      slope[j] = (3.0 * f(k + 1) + 10.0 * f(k) - 18.0 * f(k - 1) + 6.0 * f(k - 2) - f(k - 3)) / (12.0 * h);
    } else {
      slope[j] = (25.0 * f(k) - 48.0 * f(k - 1) + 36.0 * f(k - 2) - 16.0 * f(k - 3) + 3.0 * f(k - 4)) / (12.0 * h);
    }
  }
  return slope;
}

// Simpson's weight of point j of M (M odd), step h.
double simpsonWeight(std::size_t j, std::size_t M, double h) {
  if (j == 0 || j + 1 == M) return h / 3.0;
  return (j % 2 == 1 ? 4.0 : 2.0) * h / 3.0;
}

double toDb(double ratio) { return 10.0 * std::log10(ratio); }

// The figures of one feed on every stride-th ray.
struct Figures {
  double taper = 0.0, illuminationTaper = 0.0, apertureTaper = 0.0, reflection = 0.0, dielectric = 0.0;
};

// What one ray carries to the aperture: the transmitted amplitudes and the
// spread of the ray tube (sin(theta) |dtheta/drho| / rho).
struct RayField {
  double aE = 0.0, aH = 0.0, spread = 0.0;
};

// The cubic through two rays with their slopes along r, at t in [0, 1].
double hermite(double y0, double y1, double slope0, double slope1, double h, double t) {
  const double t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * h * slope0 + (3 * t2 - 2 * t3) * y1 + (t3 - t2) * h * slope1;
}

// The field just inside the feed's reach, where it steps to nothing, when the
// reach falls between rays j and j + 1: the radius and the inside value.
struct Step {
  std::size_t after = 0;  // the ray before the step
  double rho = 0.0;
  double aE = 0.0, aH = 0.0;
};

std::optional<Step> stepAtReach(const std::vector<Ray>& rays, std::size_t stride, double h, const FeedPattern& pattern,
                                const std::vector<double>& thetaSlope, const std::vector<double>& rhoSlope,
                                const std::vector<RayField>& fields) {
  const double reach = pattern.reachRad();
  const std::size_t M = fields.size();
  const auto theta = [&](std::size_t j) { return rays[j * stride].theta; };
  if (!(reach > theta(0) && reach < theta(M - 1))) return std::nullopt;
  std::size_t j = 0;
  while (theta(j + 1) <= reach) ++j;
  // theta rises along r: bisect its cubic for the radius where it meets the reach.
  double low = 0.0, high = 1.0;
  for (int iteration = 0; iteration < 60; ++iteration) {
    const double t = 0.5 * (low + high);
    (hermite(theta(j), theta(j + 1), thetaSlope[j], thetaSlope[j + 1], h, t) <= reach ? low : high) = t;
  }
  // Kept clear of the rays themselves: each side of the step keeps two distinct radii.
  const double t = std::clamp(0.5 * (low + high), 1e-6, 1.0 - 1e-6);
  const Ray& a = rays[j * stride];
  const Ray& b = rays[(j + 1) * stride];
  const auto linear = [t](double x, double y) { return x + t * (y - x); };
  const double spread = linear(fields[j].spread, fields[j + 1].spread);
  const double keep = linear(a.keep, b.keep);
  const PlanePower p = pattern.power(reach);
  Step step;
  step.after = j;
  step.rho = hermite(a.rho, b.rho, rhoSlope[j], rhoSlope[j + 1], h, t);
  step.aE = std::sqrt(p.e * linear(a.faces.tm, b.faces.tm) * keep * spread);
  step.aH = std::sqrt(p.h * linear(a.faces.te, b.faces.te) * keep * spread);
  return step;
}

// The transmitted field on the rays, with the phase of the feed's field where
// it has one and the step where its pattern ends inside the lens.
void fillField(const std::vector<Ray>& rays, std::size_t stride, const FeedPattern& pattern,
               const std::vector<RayField>& fields, const std::optional<Step>& step, ApertureField& field) {
  field = {};
  const bool phased = pattern.hasPhase();
  const auto add = [&](double rho, double aE, double aH, double theta) {
    field.rho.push_back(rho);
    field.amplitudeE.push_back(aE);
    field.amplitudeH.push_back(aH);
    if (!phased) return;
    const PlanePhase phase = pattern.phase(theta);
    field.phase.push_back(phase.e);
    field.phaseH.push_back(phase.h);
  };
  for (std::size_t j = 0; j < fields.size(); ++j) {
    const Ray& ray = rays[j * stride];
    add(ray.rho, fields[j].aE, fields[j].aH, ray.theta);
    if (step && step->after == j) {
      add(step->rho, step->aE, step->aH, pattern.reachRad());
      add(step->rho, 0.0, 0.0, pattern.reachRad());
    }
  }
}

Figures figuresOf(const std::vector<Ray>& rays, std::size_t stride, double step, const FeedPattern& pattern,
                  ApertureField* field) {
  const double h = step * static_cast<double>(stride);
  const std::size_t M = (rays.size() - 1) / stride + 1;
  const auto thetaSlope = oddDerivative(rays, stride, h, [](const Ray& r) { return r.theta; });
  const auto rhoSlope = oddDerivative(rays, stride, h, [](const Ray& r) { return r.rho; });
  const bool phased = pattern.hasPhase();
  // Sums over r of: power on the lens, through the faces, out of the lens;
  // the aperture integrals of a (with its phase) and a^2 (rho drho = rho
  // rho' dr), transmitted and as illuminated.
  double onLens = 0.0, throughFaces = 0.0, out = 0.0;
  double sumARe = 0.0, sumAIm = 0.0, sumA2 = 0.0, sumI = 0.0, sumI2 = 0.0;
  double strongest = 0.0, weakest = std::numeric_limits<double>::infinity();
  std::vector<RayField> fields(M);
  for (std::size_t j = 0; j < M; ++j) {
    const Ray& ray = rays[j * stride];
    const double w = simpsonWeight(j, M, h);
    const PlanePower p = pattern.power(ray.theta);
    const double tube = std::sin(ray.theta) * std::fabs(thetaSlope[j]);  // sin(theta) dtheta/dr
    // sin(theta) |dtheta/drho| / rho, its limit theta'^2 / rho'^2 on the axis.
    const double spread = j == 0 ? std::pow(thetaSlope[0] / rhoSlope[0], 2) : tube / (ray.rho * rhoSlope[j]);
    const double area = ray.rho * rhoSlope[j];  // rho drho / dr
    const double pe = p.e * ray.faces.tm * ray.keep, ph = p.h * ray.faces.te * ray.keep;
    onLens += w * (p.e + p.h) * tube;
    throughFaces += w * (p.e * ray.faces.tm + p.h * ray.faces.te) * tube;
    out += w * (pe + ph) * tube;
    const double aE = std::sqrt(pe * spread), aH = std::sqrt(ph * spread);
    const double iE = std::sqrt(p.e * spread), iH = std::sqrt(p.h * spread);
    if (phased) {
      const PlanePhase phase = pattern.phase(ray.theta);
      sumARe += w * (aE * std::cos(phase.e) + aH * std::cos(phase.h)) * area;
      sumAIm += w * (aE * std::sin(phase.e) + aH * std::sin(phase.h)) * area;
    } else {
      sumARe += w * (aE + aH) * area;
    }
    sumA2 += w * (aE * aE + aH * aH) * area;
    sumI += w * (iE + iH) * area;
    sumI2 += w * (iE * iE + iH * iH) * area;
    const double density = (iE * iE + iH * iH) / 2.0;
    strongest = std::max(strongest, density);
    weakest = std::min(weakest, density);
    fields[j] = {aE, aH, spread};
  }
  if (field) {
    const auto reachStep = stepAtReach(rays, stride, h, pattern, thetaSlope, rhoSlope, fields);
    fillField(rays, stride, pattern, fields, reachStep, *field);
  }
  const double rim2 = std::pow(rays.back().rho, 2);
  Figures figures;
  figures.taper = toDb((sumARe * sumARe + sumAIm * sumAIm) / (rim2 * sumA2));
  figures.illuminationTaper = toDb(sumI * sumI / (rim2 * sumI2));
  figures.apertureTaper = weakest > 0.0 ? toDb(strongest / weakest) : std::numeric_limits<double>::infinity();
  figures.reflection = toDb(throughFaces / onLens);
  figures.dielectric = toDb(out / throughFaces);
  return figures;
}

// Gauss-Legendre nodes and weights of order 8 on [-1, 1] (the positive half).
constexpr double GL_NODE[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
constexpr double GL_WEIGHT[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};

// integral of (P_E + P_H) sin(theta) dtheta over [a, b], on `panels` equal panels.
double feedPower(const FeedPattern& pattern, double a, double b, int panels) {
  double sum = 0.0;
  const double width = (b - a) / panels;
  for (int k = 0; k < panels; ++k) {
    const double middle = a + (k + 0.5) * width, half = width / 2.0;
    for (int g = 0; g < 4; ++g) {
      for (double x : {middle - half * GL_NODE[g], middle + half * GL_NODE[g]}) {
        const PlanePower p = pattern.power(x);
        sum += half * GL_WEIGHT[g] * (p.e + p.h) * std::sin(x);
      }
    }
  }
  return sum;
}

// The share of the feed's power on the lens, integrated over theta on panels
// that end at the rim's angle and at the feed's reach (a kink of cos^q at 90 deg).
double spilloverShare(const FeedPattern& pattern, double edgeAngle) {
  constexpr int PANELS = 64;
  const double reach = pattern.reachRad();
  const double edge = std::min(edgeAngle, reach);
  const double inside = feedPower(pattern, 0.0, edge, PANELS);
  const double outside = reach > edge ? feedPower(pattern, edge, reach, PANELS) : 0.0;
  return inside / (inside + outside);
}

// One line for the rays that meet the outer face close to total internal reflection.
void warnNearCritical(const std::vector<Ray>& rays, std::vector<std::string>& warnings) {
  const Ray* first = nullptr;
  const Ray* last = nullptr;
  const Ray* closest = nullptr;
  for (const Ray& ray : rays) {
    if (!(ray.outerMarginDeg < WARNING_MARGIN_DEG)) continue;
    if (!first) first = &ray;
    last = &ray;
    if (!closest || ray.outerMarginDeg < closest->outerMarginDeg) closest = &ray;
  }
  if (!first) return;
  warnings.push_back(fmt::format(
      "rays from radius {:.6g} to {:.6g} meet the outer face within {:.0f} deg of total internal reflection "
      "(closest {:.2f} deg short, at radius {:.6g})",
      first->r, last->r, WARNING_MARGIN_DEG, std::max(0.0, closest->outerMarginDeg), closest->r));
}

// Lines for a lens outside the range where the analysis holds.
void warnOutsideValidity(const std::vector<Ray>& rays, const std::optional<double>& wavelength,
                         std::vector<std::string>& warnings) {
  if (wavelength) {
    const double across = 2.0 * rays.back().rho / *wavelength;
    if (across < LEAST_APERTURE_WAVELENGTHS) {
      warnings.push_back(fmt::format("the aperture is {:.3g} wavelengths across, below {:.0f}: the aperture "
                                     "integral and the budget are rough estimates", across,
                                     LEAST_APERTURE_WAVELENGTHS));
    }
    const auto nearest = std::ranges::min_element(rays, {}, &Ray::feedDistance);
    const double distance = nearest->feedDistance / *wavelength;
    if (distance < LEAST_FEED_DISTANCE_WAVELENGTHS) {
      warnings.push_back(fmt::format("the feed is {:.3g} wavelengths from the lens, below {:.0f}: the lens is in "
                                     "its near field, where its pattern does not hold", distance,
                                     LEAST_FEED_DISTANCE_WAVELENGTHS));
    }
  }
  const auto steepest = std::ranges::max_element(rays, {}, &Ray::innerIncidenceDeg);
  if (steepest->innerIncidenceDeg > LARGEST_FEED_INCIDENCE_DEG) {
    warnings.push_back(fmt::format("rays meet the feed-side face at up to {:.1f} deg of incidence (at radius {:.6g}), "
                                   "beyond {:.0f} deg: its transmission is uncertain there",
                                   steepest->innerIncidenceDeg, steepest->r, LARGEST_FEED_INCIDENCE_DEG));
  }
}

// A line for a jump of the aperture field between neighbouring radii (not a
// step it marks) that the sampling does not resolve.
void warnUnresolvedStep(const ApertureField& field, std::size_t feedIndex, std::vector<std::string>& warnings) {
  double strongest = 0.0;
  for (std::size_t i = 0; i < field.rho.size(); ++i) strongest = std::max({strongest, field.amplitudeE[i], field.amplitudeH[i]});
  for (std::size_t i = 1; i < field.rho.size(); ++i) {
    if (field.rho[i] == field.rho[i - 1]) continue;
    const double jump = std::max(std::fabs(field.amplitudeE[i] - field.amplitudeE[i - 1]),
                                 std::fabs(field.amplitudeH[i] - field.amplitudeH[i - 1]));
    if (!(jump > UNRESOLVED_STEP_SHARE * strongest)) continue;
    warnings.push_back(fmt::format("feed {}: the aperture field jumps by {:.0f} % of its peak between radii {:.6g} "
                                   "and {:.6g}, a step the sampling does not resolve", feedIndex + 1,
                                   100.0 * jump / strongest, field.rho[i - 1], field.rho[i]));
    return;
  }
}

std::optional<std::string> setUp(const lens::LensRequest& lens, const AnalysisRequest& request, Setup& setup) {
  if (!(lens.epsilon > 1.0) || !(lens.radius > 0.0)) return "a dielectric constant above 1 and a radius above 0 are expected";
  if (!(request.lossTangent >= 0.0)) return "a loss tangent of 0 or more is expected";
  for (const Feed& feed : request.feeds) {
    if (!feed.pattern) return "every feed needs a pattern";
  }
  setup.n = std::sqrt(lens.epsilon);
  if (request.frequencyGHz && request.metresPerUnit && *request.frequencyGHz > 0.0 && *request.metresPerUnit > 0.0) {
    setup.wavelength = numeric::SPEED_OF_LIGHT / (*request.frequencyGHz * 1e9) / *request.metresPerUnit;
  }
  if (request.lossTangent > 0.0 && !setup.wavelength) return "the dielectric loss needs a frequency and a unit";
  setup.lossTangent = request.lossTangent;
  setup.matchInner = request.matching == Matching::Inner || request.matching == Matching::Both;
  setup.matchOuter = request.matching == Matching::Outer || request.matching == Matching::Both;
  return std::nullopt;
}

struct Sampled {
  std::vector<Ray> rays;
  double step = 0.0;
  std::string failure;
};

Sampled sample(const lens::LensRequest& lens, const Setup& setup, int64_t count) {
  Sampled sampled;
  sampled.step = lens.radius / static_cast<double>(count - 1);
  const lens::Design design = lens::synthesize(lens, sampled.step, count);
  if (!design.complete()) {
    sampled.failure = fmt::format("no lens on the analysis sampling: at radius {:.6g} ", design.failedRadius) +
                      lens::describe(design.failure);
    return sampled;
  }
  sampled.rays = traceRays(design, setup);
  for (std::size_t i = 1; i < sampled.rays.size(); ++i) {
    if (!(sampled.rays[i].rho > sampled.rays[i - 1].rho)) {
      sampled.failure = fmt::format("the aperture radius does not rise from the axis to the rim (at radius {:.6g})",
                                    sampled.rays[i].r);
      return sampled;
    }
  }
  return sampled;
}

// Largest change of any figure between two samplings (infinite aperture tapers compare equal).
double change(const Figures& a, const Figures& b) {
  double largest = 0.0;
  for (auto [x, y] : {std::pair{a.taper, b.taper}, {a.illuminationTaper, b.illuminationTaper},
                      {a.apertureTaper, b.apertureTaper}, {a.reflection, b.reflection},
                      {a.dielectric, b.dielectric}}) {
    if (x == y) continue;
    const double d = std::fabs(x - y);
    largest = std::isnan(d) ? std::numeric_limits<double>::infinity() : std::max(largest, d);
  }
  return largest;
}

// Every figure a writer prints is a number (the aperture taper may be
// infinite: a density that reaches 0 is shown as such).
bool finiteFigures(const FeedAnalysis& a) {
  const BudgetDb& b = a.budgetDb;
  for (double figure : {b.taper, b.spillover, b.reflection, b.dielectric, b.total, a.illuminationTaperDb,
                        a.illuminationEfficiencyDb, a.directivityDbi.value_or(0.0), a.gainDbi.value_or(0.0)}) {
    if (!std::isfinite(figure)) return false;
  }
  return !std::isnan(a.apertureTaperDb);
}

}  // namespace

Analysis analyse(const lens::LensRequest& lens, const AnalysisRequest& request) {
  Analysis analysis;
  Setup setup;
  if (const auto problem = setUp(lens, request, setup)) {
    analysis.failure = *problem;
    return analysis;
  }
  if (request.matching != Matching::None) {
    MatchingLayer layer{std::sqrt(lens.epsilon), std::nullopt};
    if (setup.wavelength) layer.thickness = *setup.wavelength / (4.0 * std::sqrt(layer.permittivity));
    analysis.layer = layer;
  }
  // Double the sampling until every figure of every feed agrees with the one
  // on every other ray (the sampling before) within the tolerance.
  Sampled sampled;
  std::vector<Figures> figures(request.feeds.size());
  for (int64_t count = FIRST_SAMPLES;; count = 2 * count - 1) {
    throwIfStopRequested(request.stopRequested);
    sampled = sample(lens, setup, count);
    if (!sampled.failure.empty()) {
      analysis.failure = sampled.failure;
      return analysis;
    }
    double largest = 0.0;
    for (std::size_t f = 0; f < request.feeds.size(); ++f) {
      throwIfStopRequested(request.stopRequested);
      const FeedPattern& pattern = *request.feeds[f].pattern;
      figures[f] = figuresOf(sampled.rays, 1, sampled.step, pattern, nullptr);
      largest = std::max(largest, change(figures[f], figuresOf(sampled.rays, 2, sampled.step, pattern, nullptr)));
    }
    analysis.samples = count;
    analysis.converged = largest <= request.toleranceDb;
    if (analysis.converged || count >= LAST_SAMPLES) {
      if (!analysis.converged) {
        analysis.warnings.push_back(fmt::format("the budget moved by {:.3g} dB on the last doubling of the analysis "
                                                "sampling ({} radii)", largest, static_cast<long long>(count)));
      }
      break;
    }
  }
  for (std::size_t f = 0; f < figures.size(); ++f) {
    const Figures& fig = figures[f];
    if (!std::isfinite(fig.taper) || !std::isfinite(fig.reflection) || !std::isfinite(fig.dielectric)) {
      analysis.failure = fmt::format("feed {} sends too little power onto the lens to be analysed", f + 1);
      return analysis;
    }
  }
  analysis.edgeAngleDeg = sampled.rays.back().theta / numeric::DEGREE;
  analysis.diameter = 2.0 * sampled.rays.back().rho;
  warnNearCritical(sampled.rays, analysis.warnings);
  warnOutsideValidity(sampled.rays, setup.wavelength, analysis.warnings);

  // The field for a pattern, on a sampling at least as fine as asked.
  Sampled forField;
  const Sampled* fieldRays = &sampled;
  if (request.wantField && request.minimumFieldSamples > analysis.samples) {
    int64_t count = analysis.samples;
    while (count < request.minimumFieldSamples) count = 2 * count - 1;
    throwIfStopRequested(request.stopRequested);
    forField = sample(lens, setup, count);
    if (forField.failure.empty()) fieldRays = &forField;
  }

  for (std::size_t f = 0; f < request.feeds.size(); ++f) {
    throwIfStopRequested(request.stopRequested);
    FeedAnalysis result;
    result.feed = request.feeds[f];
    const Figures& fig = figures[f];
    if (request.wantField) {
      figuresOf(fieldRays->rays, 1, fieldRays->step, *result.feed.pattern, &result.field);
      warnUnresolvedStep(result.field, f, analysis.warnings);
    }
    const double spillover = toDb(spilloverShare(*result.feed.pattern, sampled.rays.back().theta));
    result.budgetDb = {fig.taper, spillover, fig.reflection, fig.dielectric,
                       fig.taper + spillover + fig.reflection + fig.dielectric};
    result.illuminationTaperDb = fig.illuminationTaper;
    result.apertureTaperDb = fig.apertureTaper;
    result.illuminationEfficiencyDb = fig.illuminationTaper + spillover;
    if (setup.wavelength) {
      const double ratio = std::numbers::pi * analysis.diameter / *setup.wavelength;
      result.directivityDbi = toDb(ratio * ratio) + fig.taper;
      result.gainDbi = *result.directivityDbi + spillover + fig.reflection + fig.dielectric;
    }
    if (!finiteFigures(result)) {
      analysis.failure = fmt::format("feed {}: its budget is beyond what can be computed (a wavelength far larger "
                                     "than the lens, or a feed that sends too little power onto it)", f + 1);
      analysis.feeds.clear();
      return analysis;
    }
    analysis.feeds.push_back(std::move(result));
  }
  return analysis;
}

}  // namespace radiation
