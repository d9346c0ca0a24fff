// A ray trace written for the tests alone: Snell's law by angles in the
// meridian plane, faces taken from sampled profiles, no routine of the program.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

namespace lenstest {

struct Point2 {
  double z = 0.0, r = 0.0;
};

// A face sampled from the axis outward; its tangent at a fractional index is
// the derivative of the parabola through the three nearest samples (the axis
// sample mirrored below the axis).
class SampledFace {
 public:
  explicit SampledFace(std::vector<Point2> points) : points_(std::move(points)) {}

  Point2 at(double index) const {
    // The last edge also serves its end point.
    const auto last = static_cast<std::ptrdiff_t>(points_.size()) - 1;
    const auto i = std::min(static_cast<std::ptrdiff_t>(std::floor(index)), last - 1);
    const double f = index - static_cast<double>(i);
    const Point2 a = sample(i), b = sample(i + 1);
    return {a.z + f * (b.z - a.z), a.r + f * (b.r - a.r)};
  }

  // Unit normal with a positive z component.
  Point2 normal(double index) const {
    const auto last = static_cast<std::ptrdiff_t>(points_.size()) - 1;
    auto centre = static_cast<std::ptrdiff_t>(std::lround(index));
    if (centre > last - 1) centre = last - 1;
    const double x = index - static_cast<double>(centre);
    const Point2 a = sample(centre - 1), b = sample(centre), c = sample(centre + 1);
    // d/dx of the parabola through x = -1, 0, 1.
    const double dz = (x - 0.5) * a.z - 2.0 * x * b.z + (x + 0.5) * c.z;
    const double dr = (x - 0.5) * a.r - 2.0 * x * b.r + (x + 0.5) * c.r;
    const double length = std::hypot(dz, dr);
    Point2 n{dr / length, -dz / length};
    if (n.z < 0.0) n = {-n.z, -n.r};
    return n;
  }

  // Fractional index where the ray from `from` along `direction` crosses the
  // face's polyline, if it does.
  std::optional<double> crossing(Point2 from, Point2 direction) const {
    for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
      const Point2 a = points_[i], b = points_[i + 1];
      const double ez = b.z - a.z, er = b.r - a.r;
      const double det = direction.z * (-er) - direction.r * (-ez);
      if (det == 0.0) continue;
      const double wz = a.z - from.z, wr = a.r - from.r;
      const double s = (wz * (-er) - wr * (-ez)) / det;      // along the ray
      const double f = (direction.z * wr - direction.r * wz) / det;  // along the edge
      if (s > -1e-9 && f >= -1e-9 && f <= 1.0 + 1e-9) return static_cast<double>(i) + f;
    }
    return std::nullopt;
  }

  std::size_t size() const { return points_.size(); }

 private:
  Point2 sample(std::ptrdiff_t i) const {
    if (i < 0) return {points_[static_cast<std::size_t>(-i)].z, -points_[static_cast<std::size_t>(-i)].r};
    return points_[static_cast<std::size_t>(i)];
  }
  std::vector<Point2> points_;
};

// Direction after refraction from index n1 into n2 at a face of unit normal
// `normal` (either orientation): angles from the normal, sin(out) = n1/n2 sin(in).
inline std::optional<Point2> refract(Point2 direction, Point2 normal, double n1, double n2) {
  if (direction.z * normal.z + direction.r * normal.r < 0.0) normal = {-normal.z, -normal.r};
  const double incidence = std::atan2(direction.z * normal.r - direction.r * normal.z,
                                      direction.z * normal.z + direction.r * normal.r);
  const double sine = n1 / n2 * std::sin(incidence);
  if (std::fabs(sine) >= 1.0) return std::nullopt;
  const double out = std::asin(sine);
  // Rotate the normal by -out (the incidence angle is measured from d to n).
  return Point2{normal.z * std::cos(out) + normal.r * std::sin(out),
                -normal.z * std::sin(out) + normal.r * std::cos(out)};
}

struct TracedRay {
  double exitAngle = 0.0;    // radians from the axis after the radiation-side face
  double opticalPath = 0.0;  // feed to the plane z = plane
};

// Feed ray to feed-side sample i, refracted into the lens, to the radiation-side
// face, out into air and on to the plane.
inline std::optional<TracedRay> traceSample(const SampledFace& feedFace,
                                            const SampledFace& radiationFace, std::size_t i,
                                            double n, double plane) {
  const Point2 p1 = feedFace.at(static_cast<double>(i));
  const double L1 = std::hypot(p1.z, p1.r);
  const auto inside = refract({p1.z / L1, p1.r / L1}, feedFace.normal(static_cast<double>(i)), 1.0, n);
  if (!inside) return std::nullopt;
  const auto index = radiationFace.crossing(p1, *inside);
  if (!index) return std::nullopt;
  const Point2 p2 = radiationFace.at(*index);
  const auto out = refract(*inside, radiationFace.normal(*index), n, 1.0);
  if (!out || out->z <= 0.0) return std::nullopt;
  TracedRay ray;
  ray.exitAngle = std::atan2(out->r, out->z);
  ray.opticalPath = L1 + n * std::hypot(p2.z - p1.z, p2.r - p1.r) + (plane - p2.z) / out->z;
  return ray;
}

}  // namespace lenstest
