#include "lens/face_curves.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace lens {
namespace {

struct Vec2 {
  double z = 0.0, r = 0.0;
};
Vec2 operator+(Vec2 a, Vec2 b) { return {a.z + b.z, a.r + b.r}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.z - b.z, a.r - b.r}; }
Vec2 operator*(double k, Vec2 a) { return {k * a.z, k * a.r}; }
double dot(Vec2 a, Vec2 b) { return a.z * b.z + a.r * b.r; }
double length(Vec2 a) { return std::hypot(a.z, a.r); }
Vec2 unit(Vec2 a) { return (1.0 / length(a)) * a; }
SectionPoint pointOf(Vec2 a) { return {a.z, a.r}; }

// The ray of unit direction d through a face of unit normal n (either way
// round) from an index to one `ratio` times smaller; none when reflected.
std::optional<Vec2> refracted(Vec2 d, Vec2 normal, double ratio) {
  double cosIn = dot(d, normal);
  if (cosIn < 0.0) {
    normal = -1.0 * normal;
    cosIn = -cosIn;
  }
  const double sinOut2 = ratio * ratio * (1.0 - cosIn * cosIn);
  if (sinOut2 > 1.0) return std::nullopt;
  return ratio * d + (std::sqrt(1.0 - sinOut2) - ratio * cosIn) * normal;
}

Vec2 perpendicular(Vec2 normal) { return unit(Vec2{-normal.r, normal.z}); }

bool isGiven(const LensRequest& request, Face face) {
  return (request.side == Side::Inner) == (face == Face::Feed);
}

// A point of the face and its unit tangent (either way along the face).
struct TracedPoint {
  Vec2 point, tangent;
};

class ExactFace {
 public:
  ExactFace(const LensRequest& request, Face face)
      : request_(request), derived_(derive(request)), face_(face), given_(isGiven(request, face)) {}

  std::optional<TracedPoint> at(double s) const {
    const SampleTrace trace = traceSample(request_, s);
    if (trace.failure != Failure::None) return std::nullopt;
    const Sample& x = trace.sample;
    const Vec2 feedPoint{x.z1, x.r1}, radiationPoint{x.z2, x.r2};
    const Vec2 point = face_ == Face::Feed ? feedPoint : radiationPoint;
    const std::optional<Vec2> normal = faceNormal(feedPoint, radiationPoint);
    if (!normal) return std::nullopt;
    return TracedPoint{point, perpendicular(*normal)};
  }

 private:
  // The given face's normal in closed form: the axis, or from the sphere's centre.
  Vec2 givenNormal(Vec2 point) const {
    if (request_.surface == Surface::Flat) return {1.0, 0.0};
    return unit(point - Vec2{request_.center, 0.0});
  }

  // Snell's law in vector form: the normal lies along u - n v on the feed
  // side (u from the feed, v inside) and along n v - z on the radiation side,
  // the ray inside found by refraction at the given face (so a rim of no
  // thickness needs no direction between coincident points).
  std::optional<Vec2> faceNormal(Vec2 feedPoint, Vec2 radiationPoint) const {
    const double n = derived_.n;
    const Vec2 u = unit(feedPoint), axis{1.0, 0.0};
    if (request_.side == Side::Inner) {
      const Vec2 given = givenNormal(feedPoint);
      if (given_) return given;
      const auto inside = refracted(u, given, 1.0 / n);
      if (!inside) return std::nullopt;
      return n * *inside - axis;
    }
    const Vec2 given = givenNormal(radiationPoint);
    if (given_) return given;
    const auto backwards = refracted(-1.0 * axis, given, 1.0 / n);
    if (!backwards) return std::nullopt;
    return u + n * *backwards;
  }

  const LensRequest& request_;
  Derived derived_;
  Face face_;
  bool given_;
};

Vec2 bezier(const Vec2 c[4], double t) {
  const double s = 1.0 - t;
  return (s * s * s) * c[0] + (3.0 * s * s * t) * c[1] + (3.0 * s * t * t) * c[2] + (t * t * t) * c[3];
}
Vec2 bezierDerivative(const Vec2 c[4], double t) {
  const double s = 1.0 - t;
  return (3.0 * s * s) * (c[1] - c[0]) + (6.0 * s * t) * (c[2] - c[1]) + (3.0 * t * t) * (c[3] - c[2]);
}
Vec2 bezierSecond(const Vec2 c[4], double t) {
  return (6.0 * (1.0 - t)) * (c[2] - 2.0 * c[1] + c[0]) + (6.0 * t) * (c[3] - 2.0 * c[2] + c[1]);
}

// The distance from q to the span, by Newton's method on the foot of the
// perpendicular from `guess`.
double distanceToSpan(const Vec2 c[4], Vec2 q, double guess) {
  double t = guess;
  for (int i = 0; i < 12; ++i) {
    const Vec2 off = bezier(c, t) - q, d1 = bezierDerivative(c, t);
    const double slope = dot(bezierSecond(c, t), off) + dot(d1, d1);
    if (!(slope > 0.0)) break;
    t = std::clamp(t - dot(d1, off) / slope, 0.0, 1.0);
  }
  return length(bezier(c, t) - q);
}

// The cubic from a to b along their tangents, handles a third of the chord.
void spanBetween(const TracedPoint& a, const TracedPoint& b, Vec2 c[4]) {
  const Vec2 chord = b.point - a.point;
  const double third = length(chord) / 3.0;
  const Vec2 ta = dot(a.tangent, chord) < 0.0 ? -1.0 * a.tangent : a.tangent;
  const Vec2 tb = dot(b.tangent, chord) < 0.0 ? -1.0 * b.tangent : b.tangent;
  c[0] = a.point;
  c[1] = a.point + third * ta;
  c[2] = b.point - third * tb;
  c[3] = b.point;
}

constexpr int CHECKS = 7;   // exact points inside a span compared with it
constexpr int DEEPEST = 40;  // halvings of a span before the fit gives up

class Fit {
 public:
  Fit(const ExactFace& face, double allowed) : face_(face), allowed_(allowed) {}

  // Appends the spans from a to b (a's point already in `curve`).
  bool spans(double sa, const TracedPoint& a, double sb, const TracedPoint& b, int depth, FaceCurve& curve) const {
    Vec2 c[4];
    spanBetween(a, b, c);
    const auto fits = within(sa, sb, c);
    if (!fits) return false;
    if (!*fits) {
      if (depth == DEEPEST) return false;
      const double sm = sa + 0.5 * (sb - sa);
      const auto m = face_.at(sm);
      return m && spans(sa, a, sm, *m, depth + 1, curve) && spans(sm, *m, sb, b, depth + 1, curve);
    }
    for (int k = 1; k <= 3; ++k) curve.points.push_back(pointOf(c[k]));
    curve.knots.push_back(curve.knots.back() + length(c[3] - c[0]));
    return true;
  }

 private:
  // Whether the exact face inside (sa, sb) lies within the allowance of the
  // span; none when a point cannot be traced.
  std::optional<bool> within(double sa, double sb, const Vec2 c[4]) const {
    for (int k = 1; k <= CHECKS; ++k) {
      const double t = static_cast<double>(k) / (CHECKS + 1);
      const auto exact = face_.at(sa + t * (sb - sa));
      if (!exact) return std::nullopt;
      if (distanceToSpan(c, exact->point, t) > allowed_) return false;
    }
    return true;
  }

  const ExactFace& face_;
  double allowed_;
};

constexpr int FIRST_SPANS = 4;

FaceCurve fittedFace(const ExactFace& face, double radius, double tolerance) {
  FaceCurve curve;
  curve.kind = FaceCurve::Kind::Bezier;
  const Fit fit(face, 0.5 * std::max(tolerance, FINEST_FIT * radius));
  auto from = face.at(0.0);
  if (!from) return {};
  curve.points.push_back(pointOf(from->point));
  curve.knots.push_back(0.0);
  for (int i = 1; i <= FIRST_SPANS; ++i) {
    const double sa = radius * (i - 1) / FIRST_SPANS, sb = radius * i / FIRST_SPANS;
    const auto to = face.at(sb);
    if (!to || !fit.spans(sa, *from, sb, *to, 0, curve)) return {};
    from = to;
  }
  return curve;
}

}  // namespace

FaceCurve faceCurve(const LensRequest& request, Face face, double tolerance) {
  const ExactFace exact(request, face);
  if (!isGiven(request, face)) return fittedFace(exact, request.radius, tolerance);
  const auto axis = exact.at(0.0), rim = exact.at(request.radius);
  if (!axis || !rim) return {};
  FaceCurve curve;
  curve.points = {pointOf(axis->point), pointOf(rim->point)};
  if (request.surface == Surface::Sphere) {
    curve.kind = FaceCurve::Kind::Arc;
    curve.centre = {request.center, 0.0};
    curve.radius = derive(request).sphereRadius;
  }
  return curve;
}

namespace {

void closeUp(const SectionPoint& keep, SectionPoint& move, double tolerance) {
  if (std::hypot(move.z - keep.z, move.r - keep.r) < tolerance) move = keep;
}

}  // namespace

void closeUpRim(FaceCurve& feedFace, FaceCurve& radiationFace, double tolerance) {
  if (radiationFace.kind == FaceCurve::Kind::Arc) {
    closeUp(radiationFace.points.back(), feedFace.points.back(), tolerance);
  } else {
    closeUp(feedFace.points.back(), radiationFace.points.back(), tolerance);
  }
}

void closeUpRim(FineProfile& profile, double tolerance) {
  if (profile.feedFace.empty() || profile.radiationFace.empty() || !profile.rim.empty()) return;
  closeUp(profile.feedFace.back(), profile.radiationFace.back(), tolerance);
}

std::optional<FacePoint> facePointAt(const LensRequest& request, Face face, double s) {
  const auto traced = ExactFace(request, face).at(s);
  if (!traced) return std::nullopt;
  // Faces are graphs over the radius: the tangent taken towards the rim has
  // the lens on its right (feed side) or its left (radiation side).
  const Vec2 t = traced->tangent.r < 0.0 ? -1.0 * traced->tangent : traced->tangent;
  const Vec2 out = face == Face::Feed ? Vec2{-t.r, t.z} : Vec2{t.r, -t.z};
  return FacePoint{pointOf(traced->point), pointOf(out)};
}

}  // namespace lens
