/*
 * Builds the matching layer from the synthesised faces: either a separate body, found by
 * offsetting an exact face along its outward normal, or a grooved face whose ridges follow the
 * exact face. layerSection traces the face and its offset through the same radii and doubles the
 * chord count until every chord's middle stays within half the tolerance. It refuses any trace
 * that fails or folds. grooveLayout sizes the ridges and grooves, ridgeRings places them outward
 * from the axis, and groovedFace and ridgeVolume both walk those rings.
 */
#include "lens/matching_layer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lens {
namespace {

// Radii of the given face are halved at most this often (2^20 chords).
constexpr int MOST_HALVINGS = 20;

struct OffsetPoint {
  SectionPoint face, offset;
};

// Pairs the face point at given-face radius s with the point `thickness` further along its outward
// normal, or gives nothing when the face has no point there.
std::optional<OffsetPoint> offsetAt(const LensRequest& request, Face face, double thickness, double s) {
  const auto p = facePointAt(request, face, s);
  if (!p) return std::nullopt;
  const SectionPoint& n = p->outwardNormal;
  return OffsetPoint{p->point, {p->point.z + thickness * n.z, p->point.r + thickness * n.r}};
}

// Perpendicular distance from p to the line through a and b, computed as the cross product over
// the chord's length; when a and b coincide, it is the distance to a.
double distanceToLine(const SectionPoint& p, const SectionPoint& a, const SectionPoint& b) {
  const double dz = b.z - a.z, dr = b.r - a.r, length = std::hypot(dz, dr);
  if (length == 0.0) return std::hypot(p.z - a.z, p.r - a.r);
  return std::fabs((p.z - a.z) * dr - (p.r - a.r) * dz) / length;
}

// The offset traced at `count` + 1 radii, or nothing when a chord strays
// beyond `allowed` at its middle (`fine` false) or a trace fails.
std::optional<std::vector<OffsetPoint>> tracedOffset(const LensRequest& request, Face face, double thickness,
                                                     int64_t count, double allowed, bool& fine) {
  std::vector<OffsetPoint> points;
  fine = true;
  // Each chord's mid radius is traced on its own and checked against both curves. A stray chord
  // only clears `fine`, so the caller can retry with more chords. A failed trace or a fold ends
  // tracing at once.
  for (int64_t i = 0; i <= count; ++i) {
    const auto p = offsetAt(request, face, thickness, request.radius * static_cast<double>(i) / count);
    if (!p) return std::nullopt;
    if (i > 0) {
      const auto middle = offsetAt(request, face, thickness, request.radius * (i - 0.5) / count);
      if (!middle) return std::nullopt;
      const OffsetPoint& last = points.back();
      if (distanceToLine(middle->offset, last.offset, p->offset) > allowed ||
          distanceToLine(middle->face, last.face, p->face) > allowed) {
        fine = false;
      }
      // Along the face and along its offset the chords keep their direction.
      const double dz = p->face.z - last.face.z, dr = p->face.r - last.face.r;
      // A non-positive dot product means the offset chord runs against the face chord, or square
      // to it. The offset has folded, and more chords cannot mend that.
      if ((p->offset.z - last.offset.z) * dz + (p->offset.r - last.offset.r) * dr <= 0.0) return std::nullopt;
    }
    points.push_back(*p);
  }
  return points;
}

// The face's z at r: the exact face where it reaches r.
std::optional<double> heightAt(const LensRequest& request, Face face, double r) {
  const FaceHeights h = faceHeightsAt(request, r);
  return face == Face::Feed ? h.feedFace : h.radiationFace;
}

}  // namespace

std::optional<FineProfile> layerSection(const LensRequest& request, Face face, double thickness, double tolerance) {
  if (!(thickness > 0.0) || !(tolerance > 0.0)) return std::nullopt;
  // Counts double from 8 chords. The trace at the last halving is returned even when chords still
  // stray, and a failed trace returns nothing without trying another count.
  for (int64_t count = 8, halving = 0; halving <= MOST_HALVINGS; count *= 2, ++halving) {
    bool fine = false;
    const auto points = tracedOffset(request, face, thickness, count, 0.5 * tolerance, fine);
    if (!points) return std::nullopt;
    if (!fine && halving < MOST_HALVINGS) continue;
    FineProfile section;
    // On the feed-side face the offset lies nearer the feed, so it becomes feedFace; on the
    // radiation-side face the roles swap.
    for (const OffsetPoint& p : *points) {
      section.feedFace.push_back(face == Face::Feed ? p.offset : p.face);
      section.radiationFace.push_back(face == Face::Feed ? p.face : p.offset);
    }
    return section;
  }
  return std::nullopt;
}

double revolvedVolume(const std::vector<SectionPoint>& outline) {
  double sum = 0.0;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const SectionPoint& a = outline[i];
    const SectionPoint& b = outline[(i + 1) % outline.size()];
    // The modulo adds the closing chord, and fabs ignores direction. Example: in
    // (0,0),(0,1),(2,1),(2,0) only the chord (0,1)-(2,1) counts: 2*3 = 6, and pi/3*6 = 2pi, a
    // cylinder of radius 1 and length 2.
    sum += (b.z - a.z) * (a.r * a.r + a.r * b.r + b.r * b.r);
  }
  return std::numbers::pi / 3.0 * std::fabs(sum);
}

GrooveLayout grooveLayout(double epsilon, double wavelength) {
  const double n = std::sqrt(epsilon);
  // Example eps = 4: n = 2, fill 1/3, and 4/3 + 2/3 = 2 = sqrt(eps). For wavelength 30 this gives
  // a period of 1.25, a ridge of 0.4167 and a depth of 5.30.
  const double fill = 1.0 / (n + 1.0);
  GrooveLayout g;
  g.period = wavelength / (GROOVE_PERIODS_PER_WAVELENGTH * n);
  g.ridgeWidth = fill * g.period;
  g.grooveWidth = g.period - g.ridgeWidth;
  g.depth = wavelength / (4.0 * std::sqrt(n));
  return g;
}

std::vector<Ring> ridgeRings(const GrooveLayout& grooves, double rim) {
  std::vector<Ring> rings;
  if (!(grooves.period > 0.0) || !(rim > 0.0)) return rings;
  for (int64_t k = 0;; ++k) {
    const double from = static_cast<double>(k) * grooves.period;
    // Example period 1.25, ridge 0.4167, rim 2.6: the rings are [0, 0.4167], [1.25, 1.6667] and
    // [2.5, 2.6]. The next ring would start at 3.75, which stops the loop.
    if (from >= rim) break;
    rings.push_back({from, std::min(from + grooves.ridgeWidth, rim)});
  }
  return rings;
}

double ridgeVolume(const GrooveLayout& grooves, double rim) {
  double volume = 0.0;
  for (const Ring& ring : ridgeRings(grooves, rim)) {
    volume += std::numbers::pi * grooves.depth * (ring.to * ring.to - ring.from * ring.from);
  }
  return volume;
}

std::vector<SectionPoint> groovedFace(const LensRequest& request, Face face, const std::vector<SectionPoint>& points,
                                      const GrooveLayout& grooves) {
  if (points.size() < 2) return {};
  const double rim = points.back().r;
  const double out = face == Face::Feed ? -grooves.depth : grooves.depth;
  std::vector<SectionPoint> grooved;
  bool failed = false;
  const auto onFace = [&](double r) {
    // At the rim the last given point is reused, so the outline ends where the face does.
    // Elsewhere a failed exact height is only noted, with 0 as a placeholder, and empties the
    // result after the loop.
    const auto z = r == rim ? std::optional<double>(points.back().z) : heightAt(request, face, r);
    if (!z) failed = true;
    return SectionPoint{z.value_or(0.0), r};
  };
  // The face's own points strictly between two radii, moved by dz.
  const auto between = [&](double from, double to, double dz) {
    for (const SectionPoint& p : points) {
      if (p.r > from && p.r < to) grooved.push_back({p.z + dz, p.r});
    }
  };
  const std::vector<Ring> rings = ridgeRings(grooves, rim);
  for (std::size_t k = 0; k < rings.size(); ++k) {
    const Ring& ring = rings[k];
    // Per ridge: up the wall from the floor (the axis disc starts raised at the first point
    // instead), along the raised face, down the wall, then along the floor to the next ridge or
    // the rim.
    const SectionPoint foot = ring.from == 0.0 ? points.front() : onFace(ring.from);
    if (ring.from > 0.0) grooved.push_back(foot);
    grooved.push_back({foot.z + out, foot.r});
    between(ring.from, ring.to, out);
    const SectionPoint end = onFace(ring.to);
    grooved.push_back({end.z + out, end.r});
    grooved.push_back(end);
    const double next = k + 1 < rings.size() ? rings[k + 1].from : rim;
    between(ring.to, next, 0.0);
  }
  // When the last ridge ends short of the rim, the floor closes at the rim point itself.
  if (grooved.back().r < rim) grooved.push_back(points.back());
  if (failed) return {};
  return grooved;
}

}  // namespace lens
