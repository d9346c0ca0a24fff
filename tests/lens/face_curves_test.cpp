// The faces as drawing curves, held against the exact faces
// (lens::traceSample) and against the closed forms of the given faces: the
// distance is measured by this test's own evaluation of the Bézier spans.
#include "lens/face_curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "lens/lens_request.h"

namespace {

using lens::Face;
using lens::FaceCurve;
using lens::SectionPoint;
using lens::Side;
using lens::Surface;
using lenstest::lensOf;

// A named lens request, so a failed check can say which case it ran under.
struct Lens {
  const char* what;
  lens::LensRequest request;
};

// Flat and spherical given faces on both sides, plus the case named for a thin silicon rim; each
// face check runs over all five.
const Lens LENSES[] = {
    {"flat inner face", lensOf(Side::Inner, Surface::Flat, 2.56, 20, 30, 2)},
    {"flat outer face", lensOf(Side::Outer, Surface::Flat, 2.1, 15, 25, 1.5)},
    {"spherical inner face", lensOf(Side::Inner, Surface::Sphere, 2.56, 20, 30, 2, 60)},
    {"spherical outer face", lensOf(Side::Outer, Surface::Sphere, 3, 18, 40, 2, -40)},
    {"thin rim, silicon", lensOf(Side::Inner, Surface::Flat, 11.7, 10, 15, 0)},
};

// Traces the exact sample at radius s and returns its feed-side (z1, r1) or radiation-side (z2,
// r2) point; a trace failure fails the calling test but a point is still returned.
SectionPoint exactPoint(const lens::LensRequest& request, Face face, double s) {
  const auto trace = lens::traceSample(request, s);
  EXPECT_EQ(trace.failure, lens::Failure::None);
  const auto& x = trace.sample;
  return face == Face::Feed ? SectionPoint{x.z1, x.r1} : SectionPoint{x.z2, x.r2};
}

double distance(SectionPoint a, SectionPoint b) { return std::hypot(a.z - b.z, a.r - b.r); }

// De Casteljau's construction on span i of the chain.
SectionPoint onSpan(const FaceCurve& curve, std::size_t span, double t) {
  // Span i uses control points 3i to 3i+3, so neighbouring spans share an end point; three rounds
  // of linear interpolation at t leave the curve point in p[0].
  SectionPoint p[4];
  for (int k = 0; k < 4; ++k) p[k] = curve.points[3 * span + k];
  for (int level = 3; level > 0; --level) {
    for (int k = 0; k < level; ++k) p[k] = {p[k].z + t * (p[k + 1].z - p[k].z), p[k].r + t * (p[k + 1].r - p[k].r)};
  }
  return p[0];
}

// The distance from q to the chain: the nearest of 64 points a span, then a
// golden-section search around it.
double distanceToChain(const FaceCurve& curve, SectionPoint q) {
  double best = 1e300;
  for (std::size_t span = 0; span + 1 < curve.knots.size(); ++span) {
    double at = 0.0, nearest = 1e300;
    for (int k = 0; k <= 64; ++k) {
      const double d = distance(onSpan(curve, span, k / 64.0), q);
      if (d < nearest) nearest = d, at = k / 64.0;
    }
    // The search brackets one sample step either side of the nearest sample, clamped to the span;
    // 80 golden steps shrink it by 0.618^80, about 2e-17, below the precision of t.
    double lo = std::max(0.0, at - 1.0 / 64), hi = std::min(1.0, at + 1.0 / 64);
    const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int i = 0; i < 80; ++i) {
      const double a = hi - golden * (hi - lo), b = lo + golden * (hi - lo);
      // Keeps the part holding the nearer probe, which closes on the minimum when the distance has
      // a single one in the bracket.
      if (distance(onSpan(curve, span, a), q) < distance(onSpan(curve, span, b), q)) {
        hi = b;
      } else {
        lo = a;
      }
    }
    // Taking the coarse nearest too keeps the result no worse than the sampling if the search
    // drifts.
    best = std::min({best, nearest, distance(onSpan(curve, span, 0.5 * (lo + hi)), q)});
  }
  return best;
}

double distanceToPolyline(const std::vector<SectionPoint>& line, SectionPoint p) {
  double best = 1e300;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const SectionPoint a = line[i], b = line[i + 1];
    const double dz = b.z - a.z, dr = b.r - a.r, length2 = dz * dz + dr * dr;
    // s is the projection of p onto the chord, clamped to its ends; a chord of zero length gives
    // its start point.
    const double s = length2 > 0 ? std::clamp(((p.z - a.z) * dz + (p.r - a.r) * dr) / length2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(p.z - a.z - s * dz, p.r - a.r - s * dr));
  }
  return best;
}

bool isGiven(const lens::LensRequest& request, Face face) {
  // The given face is the feed-side face for an inner-side request and the radiation-side face for
  // an outer-side one.
  return (request.side == Side::Inner) == (face == Face::Feed);
}

TEST(FaceCurves, AGivenFaceIsALineOrTheArcOfItsSphere) {
  for (const Lens& lens : LENSES) {
    SCOPED_TRACE(lens.what);
    const auto& request = lens.request;
    const Face face = request.side == Side::Inner ? Face::Feed : Face::Radiation;
    const FaceCurve curve = lens::faceCurve(request, face, 1e-3);
    // A given face is two points, axis and rim, and its first z must equal the exact trace's.
    ASSERT_EQ(curve.points.size(), 2u);
    EXPECT_EQ(curve.points[0].z, exactPoint(request, face, 0).z);
    EXPECT_EQ(curve.points[0].r, 0.0);
    EXPECT_EQ(curve.points[1].r, request.radius);
    if (request.surface == Surface::Flat) {
      EXPECT_EQ(curve.kind, FaceCurve::Kind::Line);
      EXPECT_EQ(curve.points[0].z, request.edgeDistance);
      EXPECT_EQ(curve.points[1].z, request.edgeDistance);
      continue;
    }
    // The sphere about (C, 0) through the rim (D, R), and every exact point on it.
    EXPECT_EQ(curve.kind, FaceCurve::Kind::Arc);
    EXPECT_EQ(curve.centre.z, request.center);
    EXPECT_EQ(curve.centre.r, 0.0);
    // The sphere is centred on the axis at C and passes through the rim (D, R): for the spherical
    // inner face, hypot(20, 30 − 60) ≈ 36.06.
    const double sphere = std::hypot(request.radius, request.edgeDistance - request.center);
    EXPECT_NEAR(curve.radius, sphere, 1e-14 * sphere);
    for (int k = 0; k <= 10; ++k) {
      const SectionPoint p = exactPoint(request, face, request.radius * k / 10);
      EXPECT_NEAR(distance(p, curve.centre), sphere, 1e-12 * sphere) << k;
    }
  }
}

// Both ways: exact points between the spans' ends near the chain, and the
// chain near the exact face (a polyline of 4000 chords, whose own sag is far
// below the tolerances here).
TEST(FaceCurves, ASynthesisedFaceStaysWithinTheToleranceOfTheExactFace) {
  for (const Lens& lens : LENSES) {
    const auto& request = lens.request;
    const Face face = request.side == Side::Inner ? Face::Radiation : Face::Feed;
    std::vector<SectionPoint> exact;
    // 4001 exact points, a polyline fine enough to stand for the face.
    for (int k = 0; k <= 4000; ++k) exact.push_back(exactPoint(request, face, request.radius * k / 4000));
    std::size_t spansBefore = 0;
    for (const double fraction : {1e-3, 1e-5, 1e-7}) {
      const double tolerance = fraction * request.radius;
      SCOPED_TRACE(std::string(lens.what) + ", tolerance " + std::to_string(fraction) + " R");
      const FaceCurve curve = lens::faceCurve(request, face, tolerance);
      ASSERT_EQ(curve.kind, FaceCurve::Kind::Bezier);
      const std::size_t spans = curve.knots.size() - 1;
      ASSERT_EQ(curve.points.size(), 3 * spans + 1);
      EXPECT_GE(spans, spansBefore) << "a finer tolerance, no more spans";
      spansBefore = spans;
      EXPECT_EQ(distance(curve.points.front(), exact.front()), 0.0);
      EXPECT_EQ(distance(curve.points.back(), exact.back()), 0.0);
      double farthest = 0.0;
      // Both directions are measured: 332 exact points to the chain, then 31 inner points of each
      // span to the exact polyline, so neither a gap nor a bulge escapes.
      for (int k = 0; k <= 331; ++k) {
        farthest = std::max(farthest, distanceToChain(curve, exactPoint(request, face, request.radius * k / 331)));
      }
      for (std::size_t span = 0; span < spans; ++span) {
        for (int k = 1; k < 32; ++k) farthest = std::max(farthest, distanceToPolyline(exact, onSpan(curve, span, k / 32.0)));
      }
      EXPECT_LE(farthest, tolerance);
      // Requires some deviation, so the check cannot pass on a measure that reads zero everywhere.
      EXPECT_GT(farthest, 0.0);
    }
  }
}

// Continuous in the first derivative with knots at the chords: the handles on
// either side of a joint in line with it, in the ratio of the knot spans; the
// face crosses the axis at right angles.
TEST(FaceCurves, TheChainIsSmoothAndMeetsTheAxisSquarely) {
  for (const Lens& lens : LENSES) {
    SCOPED_TRACE(lens.what);
    const auto& request = lens.request;
    const Face face = isGiven(request, Face::Feed) ? Face::Radiation : Face::Feed;
    const FaceCurve curve = lens::faceCurve(request, face, 1e-6 * request.radius);
    ASSERT_GT(curve.knots.size(), 2u);
    // The first handle keeps the axis point's z, so the face leaves the axis along r, at right
    // angles to it.
    EXPECT_NEAR(curve.points[1].z, curve.points[0].z, 1e-12 * request.radius);
    EXPECT_GT(curve.points[1].r, 0.0);
    for (std::size_t joint = 1; joint + 1 < curve.knots.size(); ++joint) {
      const SectionPoint before = curve.points[3 * joint - 1], at = curve.points[3 * joint],
                         after = curve.points[3 * joint + 1];
      const double inBefore = curve.knots[joint] - curve.knots[joint - 1];
      const double inAfter = curve.knots[joint + 1] - curve.knots[joint];
      EXPECT_GT(inAfter, 0.0);
      // A cubic's end derivative is three times the end handle offset over the knot span, so equal
      // offset per span on both sides means a continuous first derivative: with knot spans 2 and 3
      // the handle offsets stand 2 : 3.
      EXPECT_NEAR((at.z - before.z) / inBefore, (after.z - at.z) / inAfter, 1e-9) << joint;
      EXPECT_NEAR((at.r - before.r) / inBefore, (after.r - at.r) / inAfter, 1e-9) << joint;
    }
  }
}

TEST(FaceCurves, ATolerancePastThePointsPrecisionIsTakenAsTheFinest) {
  const auto& request = LENSES[0].request;
  // Any tolerance finer than FINEST_FIT times the radius must give the same chain as that limit.
  const FaceCurve finest = lens::faceCurve(request, Face::Radiation, lens::FINEST_FIT * request.radius);
  const FaceCurve tiny = lens::faceCurve(request, Face::Radiation, 1e-30);
  ASSERT_EQ(tiny.points.size(), finest.points.size());
  EXPECT_EQ(tiny.knots, finest.knots);
}

TEST(FaceCurves, ARimBandShorterThanTheToleranceIsClosedUp) {
  struct Case {
    const char* what;
    FaceCurve::Kind radiationKind;
    double band, tolerance;
    bool closed;
  };
  // The feed rim sits at (11, 3) and the radiation rim at (11 + band, 3): a band under the
  // tolerance closes, one above it stays open, and a zero band is already closed.
  const Case cases[] = {
      {"a band of 1e-8 at 1e-4", FaceCurve::Kind::Bezier, 1e-8, 1e-4, true},
      {"a band of 1e-3 at 1e-4", FaceCurve::Kind::Bezier, 1e-3, 1e-4, false},
      {"the radiation face an arc: the feed face moves", FaceCurve::Kind::Arc, 1e-8, 1e-4, true},
      {"no band", FaceCurve::Kind::Line, 0.0, 1e-4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FaceCurve feed, radiation;
    feed.kind = FaceCurve::Kind::Bezier;
    feed.points = {{10, 0}, {10, 1}, {10.5, 2}, {11, 3}};
    radiation.kind = c.radiationKind;
    radiation.points = {{14, 0}, {11 + c.band, 3}};
    // The same faces as a FineProfile, closed by the point-list overload.
    lens::FineProfile profile{feed.points, radiation.points, {}};
    const SectionPoint feedRim = feed.points.back(), radiationRim = radiation.points.back();
    lens::closeUpRim(feed, radiation, c.tolerance);
    lens::closeUpRim(profile, c.tolerance);
    EXPECT_EQ(distance(feed.points.back(), radiation.points.back()) == 0.0, c.closed);
    EXPECT_EQ(distance(profile.feedFace.back(), profile.radiationFace.back()) == 0.0, c.closed);
    // The given face, an arc, keeps its ends; otherwise the feed-side face does.
    const SectionPoint kept = c.radiationKind == FaceCurve::Kind::Arc ? radiationRim : feedRim;
    EXPECT_EQ(distance(c.radiationKind == FaceCurve::Kind::Arc ? radiation.points.back() : feed.points.back(), kept), 0.0);
    // The point-list profile keeps the feed-side rim in every case, even where the curve overload
    // moves it because the radiation face is an arc.
    EXPECT_EQ(distance(profile.feedFace.back(), feedRim), 0.0);
  }
}

}  // namespace
