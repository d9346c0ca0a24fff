// The matching layer as material: the layer offset from a face, checked
// against closed forms (a disc, a spherical shell sector) and against the
// test's own offset of the traced face; the grooves' effective medium and
// the volume their ridges add, against the test's own sum of rings.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "lens/matching_layer.h"
#include "lens_request.h"

namespace {

using lens::Face;
using lens::SectionPoint;
using lenstest::lensOf;
constexpr double PI = std::numbers::pi;

// 2 pi times the section's area times its centroid's radius, from the
// shoelace sums of a closed polygon.
double pappus(const std::vector<SectionPoint>& loop) {
  double sum = 0.0;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const SectionPoint& a = loop[i];
    const SectionPoint& b = loop[(i + 1) % loop.size()];
    sum += (a.z * b.r - b.z * a.r) * (a.r + b.r);
  }
  return 2.0 * PI * std::fabs(sum) / 6.0;
}

// The face traced at `count` + 1 radii of the given face, axis to rim.
std::vector<SectionPoint> tracedFace(const lens::LensRequest& request, Face face, int count) {
  std::vector<SectionPoint> points;
  for (int i = 0; i <= count; ++i) {
    const auto trace = lens::traceSample(request, request.radius * i / count);
    EXPECT_EQ(trace.failure, lens::Failure::None);
    const lens::Sample& s = trace.sample;
    points.push_back(face == Face::Feed ? SectionPoint{s.z1, s.r1} : SectionPoint{s.z2, s.r2});
  }
  return points;
}

// The test's own layer: each traced point moved by t along the normal of
// the chord through its neighbours (out of the lens), closed by the axis.
std::vector<SectionPoint> ownLayerLoop(const std::vector<SectionPoint>& face, Face side, double t) {
  std::vector<SectionPoint> offset;
  for (std::size_t i = 0; i < face.size(); ++i) {
    const SectionPoint& a = face[i == 0 ? 0 : i - 1];
    const SectionPoint& b = face[i + 1 < face.size() ? i + 1 : i];
    double dz = b.z - a.z, dr = b.r - a.r;
    if (i == 0) dz = 0.0;  // the face crosses the axis at right angles
    const double length = std::hypot(dz, dr);
    const double nz = side == Face::Feed ? -dr / length : dr / length;
    const double nr = side == Face::Feed ? dz / length : -dz / length;
    offset.push_back({face[i].z + t * nz, face[i].r + t * nr});
  }
  std::vector<SectionPoint> loop(offset);
  loop.insert(loop.end(), face.rbegin(), face.rend());
  return loop;
}

struct LayerCase {
  const char* name;
  lens::LensRequest request;
  Face face;
  double thickness;
};

const LayerCase LAYERS[] = {
    {"flat feed face", lensOf(lens::Side::Inner, lens::Surface::Flat, 2.56, 10, 10, 1), Face::Feed, 0.8},
    {"synthesised radiation face", lensOf(lens::Side::Inner, lens::Surface::Flat, 2.56, 10, 10, 1), Face::Radiation,
     0.8},
    {"spherical radiation face", lensOf(lens::Side::Outer, lens::Surface::Sphere, 2.3, 11, 12, 1, 0), Face::Radiation,
     1.2},
    {"synthesised feed face", lensOf(lens::Side::Outer, lens::Surface::Sphere, 2.3, 11, 12, 1, 0), Face::Feed, 1.2},
};

// The layer's volume: a disc pi R^2 t on a flat face, a shell sector
// (2 pi / 3)((Rs + t)^3 - Rs^3)(1 - cos a) on a sphere about the feed, and
// the test's own offset of the traced face on a synthesised one.
TEST(MatchingLayer, VolumeAgreesWithClosedFormsAndOwnOffset) {
  for (const LayerCase& c : LAYERS) {
    SCOPED_TRACE(c.name);
    const double tolerance = 1e-5 * c.request.radius;
    const auto section = lens::layerSection(c.request, c.face, c.thickness, tolerance);
    ASSERT_TRUE(section.has_value());
    const double volume = lens::revolvedVolume(lens::sectionOutline(*section));
    double expected = 0.0;
    const bool given = (c.request.side == lens::Side::Inner) == (c.face == Face::Feed);
    if (given && c.request.surface == lens::Surface::Flat) {
      expected = PI * c.request.radius * c.request.radius * c.thickness;
    } else if (given) {
      const double Rs = std::hypot(c.request.edgeDistance - c.request.center, c.request.radius);
      const double cosine = (c.request.edgeDistance - c.request.center) / Rs;
      expected = 2.0 * PI / 3.0 * (std::pow(Rs + c.thickness, 3) - std::pow(Rs, 3)) * (1.0 - cosine);
    } else {
      expected = pappus(ownLayerLoop(tracedFace(c.request, c.face, 4000), c.face, c.thickness));
    }
    EXPECT_NEAR(volume, expected, 1e-5 * expected);
  }
}

// Every point of the offset side lies the thickness away from the traced
// face, on the side away from the lens.
TEST(MatchingLayer, OffsetSideIsThicknessFromFace) {
  for (const LayerCase& c : LAYERS) {
    SCOPED_TRACE(c.name);
    const double tolerance = 1e-4 * c.request.radius;
    const auto section = lens::layerSection(c.request, c.face, c.thickness, tolerance);
    ASSERT_TRUE(section.has_value());
    const auto& offset = c.face == Face::Feed ? section->feedFace : section->radiationFace;
    const auto face = tracedFace(c.request, c.face, 2000);
    for (std::size_t i = 0; i < offset.size(); i += 7) {
      double nearest = 1e300;
      for (std::size_t j = 0; j + 1 < face.size(); ++j) {
        const SectionPoint& a = face[j];
        const SectionPoint& b = face[j + 1];
        const double dz = b.z - a.z, dr = b.r - a.r;
        const double s = std::clamp(((offset[i].z - a.z) * dz + (offset[i].r - a.r) * dr) / (dz * dz + dr * dr), 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(offset[i].z - a.z - s * dz, offset[i].r - a.r - s * dr));
      }
      EXPECT_NEAR(nearest, c.thickness, 1e-4 * c.thickness) << "point " << i;
    }
    // Out of the lens: towards the feed on the feed side, away on the other.
    const SectionPoint axis = offset.front();
    EXPECT_NEAR(axis.r, 0.0, 1e-12);
    EXPECT_NEAR(std::fabs(axis.z - face.front().z), c.thickness, 1e-9);
    EXPECT_EQ(axis.z < face.front().z, c.face == Face::Feed);
  }
}

TEST(MatchingLayer, RefusedWithoutThicknessOrTolerance) {
  const auto request = LAYERS[0].request;
  EXPECT_FALSE(lens::layerSection(request, Face::Feed, 0.0, 1e-3));
  EXPECT_FALSE(lens::layerSection(request, Face::Feed, 1.0, 0.0));
}

// A closed outline's swept volume: a cylinder pi r^2 h, a cone pi r^2 h / 3,
// a ring pi (b^2 - a^2) h.
TEST(MatchingLayer, RevolvedVolumeOfSimpleSections) {
  struct Case {
    std::vector<SectionPoint> outline;
    double expected;
  };
  const Case cases[] = {
      {{{0, 0}, {0, 2}, {3, 2}, {3, 0}}, PI * 4 * 3},
      {{{0, 0}, {0, 2}, {3, 0}}, PI * 4 * 3 / 3},
      {{{0, 1}, {0, 2}, {3, 2}, {3, 1}}, PI * 3 * 3},
  };
  for (const Case& c : cases) EXPECT_NEAR(lens::revolvedVolume(c.outline), c.expected, 1e-12 * c.expected);
}

// The grooves' effective medium is the layer's: f eps + (1 - f) = sqrt(eps),
// the depth a quarter wave in it, the period below a tenth of the wavelength
// in the lens's material.
TEST(MatchingGrooves, LayoutIsQuarterWaveEffectiveMedium) {
  for (const double eps : {1.5, 2.1, 2.56, 4.0, 9.8}) {
    SCOPED_TRACE(eps);
    const double wavelength = 10.0;
    const lens::GrooveLayout g = lens::grooveLayout(eps, wavelength);
    const double fill = g.ridgeWidth / g.period;
    EXPECT_NEAR(fill * eps + (1.0 - fill), std::sqrt(eps), 1e-12);
    EXPECT_NEAR(g.depth * 4.0 * std::sqrt(fill * eps + (1.0 - fill)), wavelength, 1e-12);
    EXPECT_LT(g.period, wavelength / (10.0 * std::sqrt(eps)));
    EXPECT_NEAR(g.ridgeWidth + g.grooveWidth, g.period, 1e-15);
  }
}

TEST(MatchingGrooves, RingsFromAxisCutAtRim) {
  const lens::GrooveLayout g{1.0, 0.4, 0.6, 2.0};
  struct Case {
    double rim;
    std::vector<lens::Ring> rings;
  };
  const Case cases[] = {{2.2, {{0, 0.4}, {1, 1.4}, {2, 2.2}}}, {2.0, {{0, 0.4}, {1, 1.4}}}, {0.3, {{0, 0.3}}}};
  for (const Case& c : cases) {
    const auto rings = lens::ridgeRings(g, c.rim);
    ASSERT_EQ(rings.size(), c.rings.size()) << c.rim;
    for (std::size_t i = 0; i < rings.size(); ++i) {
      EXPECT_NEAR(rings[i].from, c.rings[i].from, 1e-12);
      EXPECT_NEAR(rings[i].to, c.rings[i].to, 1e-12);
    }
  }
}

// The grooved face adds the ridges: the lens's outline with the grooves less
// the outline without, against the test's own sum of rings pi d (b^2 - a^2).
TEST(MatchingGrooves, RidgesAddTheirRingsVolume) {
  for (const LayerCase& c : LAYERS) {
    SCOPED_TRACE(c.name);
    const lens::FineProfile plain = lens::fineProfile(c.request, 1e-5 * c.request.radius);
    ASSERT_FALSE(plain.feedFace.empty());
    const lens::GrooveLayout g = lens::grooveLayout(c.request.epsilon, 5.0);
    lens::FineProfile grooved = plain;
    auto& face = c.face == Face::Feed ? grooved.feedFace : grooved.radiationFace;
    face = lens::groovedFace(c.request, c.face, face, g);
    ASSERT_FALSE(face.empty());
    const double rim = face.back().r;
    double rings = 0.0;
    for (double a = 0.0; a < rim; a += g.period) {
      const double b = std::min(a + g.ridgeWidth, rim);
      rings += PI * g.depth * (b * b - a * a);
    }
    const double added = pappus(lens::sectionOutline(grooved)) - pappus(lens::sectionOutline(plain));
    EXPECT_NEAR(added, rings, 1e-4 * rings);
    EXPECT_NEAR(lens::ridgeVolume(g, rim), rings, 1e-9 * rings);
    // Walls are cylinders: the points come in pairs at one radius, the depth apart.
    int walls = 0;
    for (std::size_t i = 0; i + 1 < face.size(); ++i) {
      if (face[i].r != face[i + 1].r) continue;
      ++walls;
      EXPECT_NEAR(std::fabs(face[i + 1].z - face[i].z), g.depth, 1e-9);
    }
    EXPECT_GE(walls, 2 * static_cast<int>(std::floor(rim / g.period)));
  }
}

}  // namespace
