#include "lens/dimensions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include <fmt/format.h>

namespace lens {
namespace {

// The rim ray's length in the lens for the request, where the trace gives one
// (a reflection found after the length is known still gives it).
std::optional<double> rimRayLength(const LensRequest& request) {
  const SampleTrace trace = traceSample(request, request.radius);
  const bool lengthKnown = trace.failure == Failure::None ||
                           trace.failure == Failure::ReflectedAtRadiationFace ||
                           trace.failure == Failure::ReflectedAtFeedFace ||
                           (trace.failure == Failure::HiddenFromFeed && request.side == Side::Outer);
  if (!lengthKnown) return std::nullopt;
  return trace.sample.pathLength;
}

std::string rimProblem(const LensRequest& request) {
  return "the rim ray (radius " + std::to_string(request.radius) + "): " +
         describe(traceSample(request, request.radius).failure);
}

// Bisection of an increasing function on [low, high] with f(low) <= 0 <= f(high),
// down to `width`; nothing if f has no value somewhere on the way.
template <class Function>
std::optional<double> bisect(Function f, double low, double high, double width) {
  for (int iteration = 0; iteration < 400 && high - low > width; ++iteration) {
    const double middle = 0.5 * (low + high);
    if (middle <= low || middle >= high) break;
    const auto value = f(middle);
    if (!value) return std::nullopt;
    (*value < 0.0 ? low : high) = middle;
  }
  return 0.5 * (low + high);
}

// The path parameter giving a centre thickness: (n - 1) t0 + D = P on the axis
// whatever the given face, and P = F + n T.
SolvedRequest solveCentre(LensRequest request, double centre) {
  const Derived derived = derive(request);
  const double path = request.edgeDistance + (derived.n - 1.0) * centre;
  request.edgeThickness = (path - derived.edgeRay) / derived.n;
  if (request.edgeThickness < 0.0) {
    // P = F gives the rim no thickness: the least centre of this shape.
    const double least = (derived.edgeRay - request.edgeDistance) / (derived.n - 1.0);
    return {request, fmt::format("a centre thickness of at least {:.9g} is needed for this rim", least)};
  }
  return {request, ""};
}

// The path parameter giving the rim ray's length: that length rises with the
// parameter from 0 at 0 (P = F puts the rim ray's ends on the rim).
SolvedRequest solveRimRay(LensRequest request, double length) {
  request.edgeThickness = 0.0;
  if (length == 0.0) return {request, ""};
  const auto residual = [&request, length](double parameter) -> std::optional<double> {
    LensRequest trial = request;
    trial.edgeThickness = parameter;
    const auto t = rimRayLength(trial);
    if (!t) return std::nullopt;
    return *t - length;
  };
  double high = length;
  for (int doubling = 0;; ++doubling) {
    const auto value = residual(high);
    if (!value) return {request, rimProblem(request)};
    if (*value >= 0.0) break;
    if (doubling > 200) return {request, "no lens of this shape has a rim ray that long"};
    high *= 2.0;
  }
  const double scale = std::max(request.radius, length);
  const auto parameter = bisect(residual, 0.0, high, 1e-15 * scale);
  if (!parameter) return {request, rimProblem(request)};
  request.edgeThickness = *parameter;
  return {request, ""};
}

SolvedRequest solveThickness(const LensRequest& request, const DimensionGoals& goals) {
  return goals.thicknessGoal == ThicknessGoal::Centre ? solveCentre(request, goals.thickness)
                                                      : solveRimRay(request, goals.thickness);
}

// Inner-face design for an aperture diameter: the given face's radius whose
// synthesised rim lies at A/2 (rising with the radius). The bracket grows from
// A/2 by doubling or halving; a step that lands where no lens exists (a face
// too wide for the feed, a centre too thin for the rim) is not the end of the
// search: the radii between the last lens and that step are searched instead,
// so a lens just short of where lenses end is still found.
SolvedRequest solveApertureRadius(const DimensionGoals& goals) {
  const double target = 0.5 * goals.width;
  std::string lastProblem;
  const auto residual = [&](double radius) -> std::optional<double> {
    LensRequest trial = goals.shape;
    trial.radius = radius;
    const SolvedRequest solved = solveThickness(trial, goals);
    if (!solved.solved()) {
      lastProblem = solved.problem;
      return std::nullopt;
    }
    const SampleTrace rim = traceSample(solved.request, radius);
    if (rim.failure != Failure::None) {
      lastProblem = rimProblem(solved.request);
      return std::nullopt;
    }
    return rim.sample.r2 - target;
  };
  const auto failed = [&](const std::string& why) {
    LensRequest request = goals.shape;
    request.radius = target;
    return SolvedRequest{request, "no feed-side face gives an aperture diameter of " +
                                      std::to_string(goals.width) + ": " + why};
  };
  // From a radius with a lens whose aperture falls short of the target (or
  // beyond it, `factor` below 1), by steps of `factor`, to one whose aperture
  // reaches it; nothing when lenses end first (lastProblem says why).
  const auto reachTarget = [&](double from, double factor) -> std::optional<double> {
    const auto reached = [factor](double value) { return factor > 1.0 ? value >= 0.0 : value <= 0.0; };
    for (int step = 0; step <= 60; ++step) {
      const double next = from * factor;
      const auto value = residual(next);
      if (value && reached(*value)) return next;
      if (value) {
        from = next;
        continue;
      }
      // Halve the gap between the last lens and the first radius without one.
      double withLens = from, without = next;
      for (int halving = 0; halving < 200; ++halving) {
        const double middle = 0.5 * (withLens + without);
        if (middle == withLens || middle == without) break;
        const auto atMiddle = residual(middle);
        if (atMiddle && reached(*atMiddle)) return middle;
        (atMiddle ? withLens : without) = middle;
      }
      return std::nullopt;
    }
    lastProblem = factor > 1.0 ? "the aperture stays narrower" : "the aperture stays wider";
    return std::nullopt;
  };

  // A start with a lens: A/2, or a narrower face where A/2 has none.
  double start = target;
  auto atStart = residual(start);
  for (int halving = 0; !atStart && halving < 60; ++halving) {
    start *= 0.5;
    atStart = residual(start);
  }
  if (!atStart) return failed(lastProblem);
  double low = start, high = start;
  if (*atStart < 0.0) {
    const auto end = reachTarget(start, 2.0);
    if (!end) return failed(lastProblem);
    high = *end;
  } else if (*atStart > 0.0) {
    const auto end = reachTarget(start, 0.5);
    if (!end) return failed(lastProblem);
    low = *end;
  }
  const auto radius = bisect(residual, low, high, 1e-15 * target);
  if (!radius) return failed(lastProblem);
  LensRequest request = goals.shape;
  request.radius = *radius;
  return solveThickness(request, goals);
}

// Volume of revolution of the closed section by Pappus: the frustums of its edges.
double sectionVolume(const std::vector<Sample>& samples) {
  double sum = 0.0;
  const auto add = [&sum](double za, double ra, double zb, double rb) {
    sum += (zb - za) * (ra * ra + ra * rb + rb * rb);
  };
  for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
    add(samples[i].z1, samples[i].r1, samples[i + 1].z1, samples[i + 1].r1);
    add(samples[i + 1].z2, samples[i + 1].r2, samples[i].z2, samples[i].r2);
  }
  const Sample& rim = samples.back();
  add(rim.z1, rim.r1, rim.z2, rim.r2);
  return std::fabs(sum) * std::numbers::pi / 3.0;
}

// The faces again with `count` samples out to the design's own rim.
Design resynthesized(const Design& design, int64_t count) {
  const Sample& rim = design.samples.back();
  const double rimRadius = design.request.side == Side::Inner ? rim.r1 : rim.r2;
  if (rimRadius == design.request.radius) return synthesizeToRim(design.request, count);
  return synthesize(design.request, rimRadius / static_cast<double>(count - 1), count);
}

// Largest angles of incidence: from the feed on the feed-side face, inside the
// lens on the radiation-side face. By the vector form of Snell's law the
// normal lies along n u - s at the first face and n u - z at the second (s the
// feed ray, u the ray inside, z the axis), so the rays alone give the angles.
void largestIncidence(const Design& design, Dimensions& out) {
  const double n = design.derived.n;
  for (const Sample& s : design.samples) {
    if (!(s.pathLength > 1e-12 * design.request.radius)) continue;
    const double L1 = std::hypot(s.z1, s.r1);
    const double sz = s.z1 / L1, sr = s.r1 / L1;
    const double uz = (s.z2 - s.z1) / s.pathLength, ur = (s.r2 - s.r1) / s.pathLength;
    const double nz1 = n * uz - sz, nr1 = n * ur - sr;
    const double cos1 = std::fabs(sz * nz1 + sr * nr1) / std::hypot(nz1, nr1);
    const double nz2 = n * uz - 1.0, nr2 = n * ur;
    const double cos2 = std::fabs(uz * nz2 + ur * nr2) / std::hypot(nz2, nr2);
    out.feedFaceIncidence = std::max(out.feedFaceIncidence, std::acos(std::min(1.0, cos1)));
    out.radiationFaceIncidence = std::max(out.radiationFaceIncidence, std::acos(std::min(1.0, cos2)));
  }
}

double deviationFromChord(const SectionPoint& p, const SectionPoint& a, const SectionPoint& b) {
  const double dz = b.z - a.z, dr = b.r - a.r;
  const double length = std::hypot(dz, dr);
  if (length == 0.0) return std::hypot(p.z - a.z, p.r - a.r);
  return std::fabs((p.z - a.z) * dr - (p.r - a.r) * dz) / length;
}

// Largest distance of the odd points from the chords between their even neighbours.
double halvedChordError(const std::vector<SectionPoint>& face) {
  double worst = 0.0;
  for (std::size_t i = 1; i + 1 < face.size(); i += 2) {
    worst = std::max(worst, deviationFromChord(face[i], face[i - 1], face[i + 1]));
  }
  return worst;
}

// The outside figures from the samples: the faces' extremes lie on the axis
// or at the rims for every lens the synthesis makes, and between samples
// they could only differ by the chords' sag.
void caliperFigures(const Design& design, Dimensions& out) {
  double zLow = design.samples.front().z1, zHigh = zLow, rHigh = 0.0;
  for (const Sample& s : design.samples) {
    zLow = std::min({zLow, s.z1, s.z2});
    zHigh = std::max({zHigh, s.z1, s.z2});
    rHigh = std::max({rHigh, s.r1, s.r2});
  }
  const Sample& rim = design.samples.back();
  out.outsideDiameter = 2.0 * rHigh;
  out.overallLength = zHigh - zLow;
  out.axialEdgeThickness = rim.z2 - rim.z1;
  out.feedRimDiameter = 2.0 * rim.r1;
}

// The point of the face not given at distance r from the axis: the given
// face's radius rho in [0, R] whose trace meets r there, by bisection (the
// other face's radius rises with rho).
std::optional<SectionPoint> otherFaceAt(const LensRequest& request, double r, double otherRim) {
  const auto otherPoint = [&request](double rho) -> std::optional<SectionPoint> {
    const SampleTrace trace = traceSample(request, rho);
    if (trace.failure != Failure::None) return std::nullopt;
    const Sample& s = trace.sample;
    return request.side == Side::Inner ? SectionPoint{s.z2, s.r2} : SectionPoint{s.z1, s.r1};
  };
  if (r == 0.0) return otherPoint(0.0);
  if (r == otherRim) return otherPoint(request.radius);
  double low = 0.0, high = request.radius;
  for (int iteration = 0; iteration < 200 && high - low > 1e-15 * request.radius; ++iteration) {
    const double middle = 0.5 * (low + high);
    const auto point = otherPoint(middle);
    if (!point) return std::nullopt;
    (point->r < r ? low : high) = middle;
  }
  return otherPoint(0.5 * (low + high));
}

// Curvature of a face at its vertex from two points at small radii, the
// r^4 term of the sag removed by Richardson's step.
double vertexCurvature(SectionPoint vertex, SectionPoint near, SectionPoint twiceAsFar) {
  const auto estimate = [&vertex](SectionPoint p) { return 2.0 * (p.z - vertex.z) / (p.r * p.r); };
  const double a = estimate(near), b = estimate(twiceAsFar);
  const double ratio = (twiceAsFar.r * twiceAsFar.r) / (near.r * near.r);  // about 4
  return (ratio * a - b) / (ratio - 1.0);
}

}  // namespace

std::optional<RimRadii> rimRadiiOf(const LensRequest& request) {
  const SampleTrace rim = traceSample(request, request.radius);
  if (rim.failure != Failure::None) return std::nullopt;
  return RimRadii{rim.sample.r1, rim.sample.r2};
}

FaceHeights faceHeightsAt(const LensRequest& request, double r) {
  FaceHeights heights;
  const auto rims = rimRadiiOf(request);
  if (!rims || !(r >= 0.0)) return heights;
  const bool inner = request.side == Side::Inner;
  std::optional<double>& given = inner ? heights.feedFace : heights.radiationFace;
  std::optional<double>& other = inner ? heights.radiationFace : heights.feedFace;
  if (r <= request.radius) {
    const SampleTrace trace = traceSample(request, r);
    if (trace.failure == Failure::None) given = inner ? trace.sample.z1 : trace.sample.z2;
  }
  const double otherRim = inner ? rims->radiationFace : rims->feedFace;
  if (r <= otherRim) {
    if (const auto point = otherFaceAt(request, r, otherRim)) other = point->z;
  }
  return heights;
}

double ruzeDeviation(double n, double wavelength, double lossDb) {
  // exp(-phi^2) = 10^(-loss/10)  =>  phi = sqrt(loss ln 10 / 10).
  const double phase = std::sqrt(lossDb * std::log(10.0) / 10.0);
  return phase * wavelength / (2.0 * std::numbers::pi * (n - 1.0));
}

VertexShape vertexShapeOf(const LensRequest& request) {
  const double near = 1e-3 * request.radius;
  const SampleTrace axis = traceSample(request, 0.0);
  const SampleTrace a = traceSample(request, near);
  const SampleTrace b = traceSample(request, 2.0 * near);
  VertexShape shape;
  if (axis.failure != Failure::None || a.failure != Failure::None || b.failure != Failure::None) {
    shape.centreThickness = std::numeric_limits<double>::quiet_NaN();
    return shape;
  }
  const Sample &s0 = axis.sample, &s1 = a.sample, &s2 = b.sample;
  shape.feedCurvature = vertexCurvature({s0.z1, s0.r1}, {s1.z1, s1.r1}, {s2.z1, s2.r1});
  shape.radiationCurvature = vertexCurvature({s0.z2, s0.r2}, {s1.z2, s1.r2}, {s2.z2, s2.r2});
  shape.centreThickness = s0.pathLength;
  return shape;
}

double paraxialFocus(const VertexShape& shape, double n) {
  // A paraxial ray leaving the radiation-side face parallel to the axis at
  // unit height, traced back: its slope u inside the lens after that face's
  // refraction, n u = -c2 (n - 1) (1 + t u), then the feed-side face's,
  // u0 = n u + c1 (n - 1); the focus lies 1 / u0 in front of the vertex.
  const double c1 = shape.feedCurvature, c2 = shape.radiationCurvature, t = shape.centreThickness;
  const double inside = -c2 * (n - 1.0) / (n + t * c2 * (n - 1.0));
  const double feedSlope = n * inside + c1 * (n - 1.0);
  return 1.0 / feedSlope;
}

std::optional<Tolerances> tolerancesOf(const LensRequest& request, double wavelength) {
  const VertexShape shape = vertexShapeOf(request);
  if (!std::isfinite(shape.centreThickness)) return std::nullopt;
  Tolerances out;
  out.wavelength = wavelength;
  const double n = std::sqrt(request.epsilon);
  out.surfaceRms = ruzeDeviation(n, wavelength, TOLERATED_GAIN_LOSS_DB);
  // The focus's slope against epsilon by a central difference: the focus is
  // smooth in n, and a step of 1e-5 of epsilon leaves some 1e-10 of error.
  const double h = 1e-5 * request.epsilon;
  const double slope = (paraxialFocus(shape, std::sqrt(request.epsilon + h)) -
                        paraxialFocus(shape, std::sqrt(request.epsilon - h))) / (2.0 * h);
  out.permittivity = TOLERATED_FOCUS_SHIFT_WAVELENGTHS * wavelength / std::fabs(slope);
  return out;
}

SolvedRequest solveDimensions(const DimensionGoals& goals) {
  if (goals.widthGoal == WidthGoal::ApertureDiameter && goals.shape.side == Side::Inner) {
    return solveApertureRadius(goals);
  }
  LensRequest request = goals.shape;
  request.radius = goals.widthGoal == WidthGoal::Radius ? goals.width : 0.5 * goals.width;
  return solveThickness(request, goals);
}

Dimensions dimensionsOf(const Design& design) {
  Dimensions out;
  if (design.samples.empty()) return out;
  const Sample& axis = design.samples.front();
  const Sample& rim = design.samples.back();
  out.apertureDiameter = 2.0 * rim.r2;
  out.focalDistance = axis.z1;
  out.fNumber = out.focalDistance / out.apertureDiameter;
  out.centreThickness = axis.pathLength;
  out.edgeThickness = rim.pathLength;
  // The frustums' volume converges as the square of the spacing: two fine
  // re-syntheses and Richardson's step leave an error far below the samples'.
  const Design coarse = resynthesized(design, 1025);
  const Design fine = resynthesized(design, 2049);
  if (coarse.complete() && fine.complete()) {
    const double v1 = sectionVolume(coarse.samples), v2 = sectionVolume(fine.samples);
    out.volume = v2 + (v2 - v1) / 3.0;
    largestIncidence(fine, out);
  } else {
    out.volume = sectionVolume(design.samples);
  }
  largestIncidence(design, out);
  caliperFigures(coarse.complete() && fine.complete() ? fine : design, out);
  return out;
}

double massGrams(double volume, double centimetresPerUnit, double density) {
  return volume * centimetresPerUnit * centimetresPerUnit * centimetresPerUnit * density;
}

FineProfile fineProfile(const LensRequest& request, double tolerance) {
  for (int64_t intervals = 64; intervals <= (int64_t{1} << 20); intervals *= 2) {
    const Design design = synthesizeToRim(request, intervals + 1);
    if (!design.complete()) return {};
    FineProfile profile;
    for (const Sample& s : design.samples) {
      profile.feedFace.push_back({s.z1, s.r1});
      profile.radiationFace.push_back({s.z2, s.r2});
    }
    // The chords over every sample lie about four times closer than those
    // over every other sample, measured here.
    if (std::max(halvedChordError(profile.feedFace), halvedChordError(profile.radiationFace)) <= tolerance) {
      return profile;
    }
  }
  return {};
}

std::vector<SectionPoint> sectionOutline(const FineProfile& profile) {
  std::vector<SectionPoint> outline;
  const auto add = [&outline](const SectionPoint& p) {
    if (outline.empty() || outline.back().z != p.z || outline.back().r != p.r) outline.push_back(p);
  };
  for (const auto& p : profile.feedFace) add(p);
  for (const RimPiece& piece : profile.rim) add(piece.to);
  for (auto p = profile.radiationFace.rbegin(); p != profile.radiationFace.rend(); ++p) add(*p);
  if (outline.size() > 1 && outline.front().z == outline.back().z && outline.front().r == outline.back().r) {
    outline.pop_back();
  }
  return outline;
}

}  // namespace lens
