/*
 * Builds the two lens faces from a complete synthesis and answers geometric queries on them.
 * lensFaces checks that both faces widen from the axis and gives each face point the Snell slope
 * of its ray. FaceOfRevolution joins those points with cubic Hermite pieces. at is the one
 * interpolant that normal and meet both use, so heights, normals and intersections stay
 * consistent. entryRadiusFor pairs the two faces' sample radii, so a caller can seed a search on
 * the feed side from a radius on the exit side.
 */
#include "physical_optics/lens_faces.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace physical_optics {

// The three vectors run in parallel, with rho rising; at() relies on that order for its binary
// search.
FaceOfRevolution::FaceOfRevolution(std::vector<double> rho, std::vector<double> z, std::vector<double> slope)
    : rho_(std::move(rho)), z_(std::move(z)), slope_(std::move(slope)) {}

void FaceOfRevolution::at(double rho, double& z, double& slope) const {
  // The face is symmetric about the axis, so a negative radius reads the same as its mirror.
  rho = std::fabs(rho);
  // Beyond the last sample the face continues straight along the rim's tangent: a rim at rho 10, z
  // 2, slope 0.5 gives z 3 at rho 12.
  if (rho >= rho_.back()) {
    slope = slope_.back();
    z = z_.back() + slope * (rho - rho_.back());
    return;
  }
  // upper_bound finds the first sample above rho, so i is the sample at or below it; rho below the
  // rim means i + 1 exists.
  const auto upper = std::upper_bound(rho_.begin(), rho_.end(), rho);
  const std::size_t i = static_cast<std::size_t>(upper - rho_.begin()) - 1;
  // s runs from 0 at sample i to 1 at sample i + 1; h turns the stored slopes dz/drho into slopes
  // per unit of s.
  const double h = rho_[i + 1] - rho_[i], s = (rho - rho_[i]) / h;
  const double s2 = s * s, s3 = s2 * s;
  // Cubic Hermite basis: at s = 0 the weights reduce to z_[i] and at s = 1 to z_[i+1], and the end
  // slopes match the stored ones.
  z = (2 * s3 - 3 * s2 + 1) * z_[i] + (s3 - 2 * s2 + s) * h * slope_[i] + (-2 * s3 + 3 * s2) * z_[i + 1] +
      (s3 - s2) * h * slope_[i + 1];
  // Derivative of the same cubic with respect to rho (the derivative in s divided by h), so slope
  // agrees exactly with z.
  slope = (6 * s2 - 6 * s) / h * z_[i] + (3 * s2 - 4 * s + 1) * slope_[i] + (-6 * s2 + 6 * s) / h * z_[i + 1] +
          (3 * s2 - 2 * s) * slope_[i + 1];
}

Vec3 FaceOfRevolution::normal(Vec3 point) const {
  const double rho = std::hypot(point.x, point.y);
  double z = 0.0, slope = 0.0;
  at(rho, z, slope);
  // On the axis the radial direction is undefined, and the normal of a smooth face of revolution
  // points along +z there.
  if (rho == 0.0) return {0.0, 0.0, 1.0};
  // The gradient of z - f(rho) is (-f' x/rho, -f' y/rho, 1); its z part is positive, so the normal
  // faces +z.
  return unit({-slope * point.x / rho, -slope * point.y / rho, 1.0});
}

std::optional<double> FaceOfRevolution::meet(Vec3 origin, Vec3 direction, double tStart) const {
  double t = tStart;
  // The step tolerance scales with the rim, so large faces converge to the same relative accuracy.
  const double scale = std::max(1.0, rho_.back());
  for (int iteration = 0; iteration < 60; ++iteration) {
    const Vec3 p = origin + t * direction;
    const double rho = std::hypot(p.x, p.y);
    double z = 0.0, slope = 0.0;
    at(rho, z, slope);
    const double g = p.z - z;
    // Rate of change of rho along the ray; on the axis rho grows at the ray's transverse speed
    // whichever way it leaves.
    const double rhoRate = rho > 0.0 ? (p.x * direction.x + p.y * direction.y) / rho : std::hypot(direction.x, direction.y);
    // Derivative of g = p.z - f(rho) along the ray; zero means the ray runs tangent to the face
    // and Newton cannot step.
    const double rate = direction.z - slope * rhoRate;
    if (rate == 0.0) return std::nullopt;
    const double step = g / rate;
    t -= step;
    // A converged root behind the origin counts as no hit; no other root is searched for.
    if (std::fabs(step) <= 1e-14 * scale) return t >= 0.0 ? std::optional<double>(t) : std::nullopt;
  }
  return std::nullopt;
}

double LensFaces::entryRadiusFor(double exitRadius) const {
  // Beyond the last ray the entry rim is returned. Between rays, with exit radii 0 and 2 and entry
  // radii 0 and 1.6, an exit radius of 1 gives 0.8.
  if (exitRadius >= exitRho.back()) return entryRho.back();
  const auto upper = std::upper_bound(exitRho.begin(), exitRho.end(), exitRadius);
  const std::size_t i = static_cast<std::size_t>(upper - exitRho.begin()) - 1;
  const double s = (exitRadius - exitRho[i]) / (exitRho[i + 1] - exitRho[i]);
  return entryRho[i] + s * (entryRho[i + 1] - entryRho[i]);
}

namespace {

struct Direction2 {
  double z = 0.0, r = 0.0;
};

// Slope dz/dr of a face whose normal lies along na a - nb b (Snell's law for a
// ray turned from a into b); none when that normal lies in the face's plane.
double faceSlope(Direction2 a, double na, Direction2 b, double nb) {
  const double nz = na * a.z - nb * b.z, nr = na * a.r - nb * b.r;
  // The tangent (1, slope) is normal to (nr, nz), so nr + nz slope = 0. A ray passed straight
  // along the axis gives nr = 0 and a flat face.
  return -nr / nz;
}

}  // namespace

LensFacesOrProblem lensFaces(const lens::LensRequest& request, int samples) {
  LensFacesOrProblem result;
  const lens::Design design = lens::synthesizeToRim(request, samples);
  if (!design.complete()) {
    result.problem = fmt::format("no lens at radius {:.6g}: ", design.failedRadius) + lens::describe(design.failure);
    return result;
  }
  const double n = design.derived.n;
  std::vector<double> r1, z1, m1, r2, z2, m2;
  // The inside ray starts along the axis and keeps the last well-defined direction whenever a
  // sample's path in the glass is too short to give one.
  Direction2 inside{1.0, 0.0};
  for (const lens::Sample& s : design.samples) {
    const double feedDistance = std::hypot(s.z1, s.r1);
    const Direction2 feed{s.z1 / feedDistance, s.r1 / feedDistance};
    if (s.pathLength > 1e-12 * feedDistance) inside = {(s.z2 - s.z1) / s.pathLength, (s.r2 - s.r1) / s.pathLength};
    // Each sample must lie strictly further out on both faces than the last; a repeat or a step
    // back would give a Hermite piece of zero or negative width.
    if (!r1.empty() && !(s.r1 > r1.back() && s.r2 > r2.back())) {
      result.problem = fmt::format("a face does not widen steadily from the axis (at radius {:.6g})", s.r2);
      return result;
    }
    r1.push_back(s.r1);
    z1.push_back(s.z1);
    // The feed face turns the feed ray in air (index 1) into the inside ray (index n); the
    // radiation face turns that ray into one along the axis.
    m1.push_back(faceSlope(feed, 1.0, inside, n));
    r2.push_back(s.r2);
    z2.push_back(s.z2);
    m2.push_back(faceSlope(inside, n, {1.0, 0.0}, 1.0));
  }
  // A non-finite slope means the normal had no axial part, so the face is vertical at that sample.
  for (double m : m1) {
    if (!std::isfinite(m)) result.problem = "the feed-side face stands parallel to the axis";
  }
  for (double m : m2) {
    if (!std::isfinite(m)) result.problem = "the radiation-side face stands parallel to the axis";
  }
  result.faces = {FaceOfRevolution(r1, z1, m1), FaceOfRevolution(r2, z2, m2), n, r1, r2};
  return result;
}

}  // namespace physical_optics
