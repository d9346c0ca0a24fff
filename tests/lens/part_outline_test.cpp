// The part's rim pieces (a cylinder band, a flange) and the volume they add,
// against the closed forms of cylinders, rings and cone frustums.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "lens/part_outline.h"
#include "lens/profile_text.h"
#include "lens/solid_mesh.h"

namespace {

using lens::Piece;
using lens::RimBand;
using lens::SectionPoint;

constexpr double PI = std::numbers::pi;

// A cone frustum's volume, h long between radii a and b.
double frustum(double h, double a, double b) { return PI / 3.0 * h * (a * a + a * b + b * b); }
// Each shape's volume is the swept solid from the axis outward, so a ring is the outer cylinder
// less the inner one; for example, ring(0.5, 10, 13) = pi 0.5 (169 - 100) = 34.5 pi.
double cylinder(double h, double r) { return PI * r * r * h; }
double ring(double h, double inside, double outside) { return cylinder(h, outside) - cylinder(h, inside); }

// One expected end point of a rim piece and its kind, compared field by field with partRim's
// pieces in order.
struct Corner {
  double z, r;
  Piece piece;
};

TEST(PartRim, PiecesAndAddedVolumeOfEachShape) {
  struct Case {
    const char* what;
    // f and g are the feed-side and radiation-side rim points of the lens, as later taken from the
    // back of each face.
    SectionPoint f, g;
    lens::RimShape shape;
    std::vector<Corner> corners;
    double added, outsideRadius;
    // Expected axial start of the flange, empty when the shape has none; with no position given,
    // the cases expect the feed-side rim's z.
    std::optional<double> flangeFace;
  };
  // Builds the optional flange from width, thickness and an optional axial position. The width is
  // added to the larger rim radius: flange(3, 1) over rims at r 8 and 10 gives outside radius 13.
  const auto flange = [](double w, double t, std::optional<double> at = std::nullopt) {
    return std::optional<lens::Flange>(lens::Flange{w, t, at});
  };
  // In the Ray flange case the flange spans z 10 to 11, then drops to the rim ray from (10, 8) to
  // (14, 10). At z = 11 that ray is at r = 8 + 2/4 = 8.5, so the added volume is cylinder(1, 13)
  // less frustum(1, 8, 8.5).
  const Case cases[] = {
      {"the lens alone", {10, 8}, {14, 10}, {}, {}, 0.0, 10.0, std::nullopt},
      {"cylinder, feed-side rim the smaller", {10, 8}, {12, 10}, {RimBand::Cylinder, std::nullopt},
       {{10, 10, Piece::Rim}, {12, 10, Piece::Rim}}, cylinder(2, 10) - frustum(2, 8, 10), 10.0, std::nullopt},
      {"cylinder, radiation-side rim the smaller", {10, 12}, {13, 9}, {RimBand::Cylinder, std::nullopt},
       {{13, 12, Piece::Rim}, {13, 9, Piece::Rim}}, cylinder(3, 12) - frustum(3, 12, 9), 12.0, std::nullopt},
      {"flange at the feed-side rim on a band along the rim ray", {10, 8}, {14, 10}, {RimBand::Ray, flange(3, 1)},
       {{10, 13, Piece::Flange}, {11, 13, Piece::Flange}, {11, 8.5, Piece::Flange}, {14, 10, Piece::Rim}},
       cylinder(1, 13) - frustum(1, 8, 8.5), 13.0, 10.0},
      {"flange placed on a cylinder band", {10, 8}, {14, 10}, {RimBand::Cylinder, flange(3, 0.5, 11.0)},
       {{10, 10, Piece::Rim}, {11, 10, Piece::Rim}, {11, 13, Piece::Flange}, {11.5, 13, Piece::Flange},
        {11.5, 10, Piece::Flange}, {14, 10, Piece::Rim}},
       cylinder(4, 10) - frustum(4, 8, 10) + ring(0.5, 10, 13), 13.0, 11.0},
      {"flange as thick as the band, at its radiation side", {10, 10}, {12, 10}, {RimBand::Ray, flange(1, 2)},
       {{10, 11, Piece::Flange}, {12, 11, Piece::Flange}, {12, 10, Piece::Flange}}, ring(2, 10, 11), 11.0, 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const lens::PartRim rim = lens::partRim(c.f, c.g, c.shape);
    ASSERT_TRUE(rim.made()) << rim.problem;
    ASSERT_EQ(rim.pieces.size(), c.corners.size());
    for (std::size_t i = 0; i < c.corners.size(); ++i) {
      // Corner coordinates are checked with EXPECT_DOUBLE_EQ, so they must come out within a few
      // ulps of the plain arithmetic above.
      EXPECT_DOUBLE_EQ(rim.pieces[i].to.z, c.corners[i].z) << i;
      EXPECT_DOUBLE_EQ(rim.pieces[i].to.r, c.corners[i].r) << i;
      EXPECT_EQ(rim.pieces[i].piece, c.corners[i].piece) << i;
    }
    // The volume tolerance is fixed at 1e-12 of cylinder(1, 20) = 400 pi, about 1.3e-9, for every
    // case.
    EXPECT_NEAR(rim.addedVolume, c.added, 1e-12 * cylinder(1, 20));
    EXPECT_EQ(rim.outsideRadius, c.outsideRadius);
    EXPECT_EQ(rim.flangeFace, c.flangeFace);
  }
}

TEST(PartRim, ShapesThePartCannotTakeAreRefusedNamingTheOption) {
  struct Case {
    const char* what;
    SectionPoint f, g;
    lens::RimShape shape;
    const char* option;
    const char* words;
  };
  // Unlike the lambda above, this one returns a whole RimShape on a Ray band.
  const auto flange = [](double w, double t, std::optional<double> at = std::nullopt) {
    return lens::RimShape{RimBand::Ray, lens::Flange{w, t, at}};
  };
  // "Wider than ten radii" is width 100.5 against ten times the rim radius of 10. A flange at
  // 13.5, 1 thick, spans 13.5 to 14.5, past g at z 14. A band from 10 to 10.5 cannot hold a flange
  // 1 thick. A cylinder needs g's z beyond f's, and here it is 9 against 10.
  const Case cases[] = {
      {"wider than ten radii", {10, 8}, {14, 10}, flange(100.5, 1), "--flange", "at most 10 times"},
      {"no width", {10, 8}, {14, 10}, flange(0, 1), "--flange", "a width above 0"},
      {"no thickness", {10, 8}, {14, 10}, flange(1, 0), "--flange", "a thickness above 0"},
      {"negative thickness", {10, 8}, {14, 10}, flange(1, -1), "--flange", "a thickness above 0"},
      {"before the feed-side rim", {10, 8}, {14, 10}, flange(1, 1, 9.5), "--flange", "within the rim's axial span"},
      {"beyond the radiation-side rim", {10, 8}, {14, 10}, flange(1, 1, 13.5), "--flange", "got 13.5 to 14.5"},
      {"thicker than the band", {10, 8}, {10.5, 10}, flange(1, 1), "--flange", "within the rim's axial span"},
      {"cylinder on rims the wrong way round", {10, 8}, {9, 10}, {RimBand::Cylinder, std::nullopt}, "--rim",
       "got 'cylinder'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const lens::PartRim rim = lens::partRim(c.f, c.g, c.shape);
    EXPECT_FALSE(rim.made());
    EXPECT_EQ(rim.option, c.option);
    EXPECT_NE(rim.problem.find(c.words), std::string::npos) << rim.problem;
    // A refused rim carries no pieces, so callers need not check made() before reading them.
    EXPECT_TRUE(rim.pieces.empty());
  }
  // Ten radii exactly is a flange.
  EXPECT_TRUE(lens::partRim({10, 8}, {14, 10}, flange(100, 1)).made());
}

TEST(PartRim, RevolvedPolygonVolumeIsPappus) {
  // A rectangle revolved is a ring; its centroid's circle times its area.
  const std::vector<SectionPoint> rectangle = {{0, 2}, {0, 5}, {3, 5}, {3, 2}};
  // For the ring, the centroid radius is (2 + 5) / 2 = 3.5 and the area 3 by 3 = 9. Reversing the
  // corners must give the same result, so the winding direction does not change the sign.
  EXPECT_NEAR(lens::revolvedPolygonVolume(rectangle), 2 * PI * 3.5 * 9, 1e-12);
  const std::vector<SectionPoint> backwards(rectangle.rbegin(), rectangle.rend());
  EXPECT_NEAR(lens::revolvedPolygonVolume(backwards), 2 * PI * 3.5 * 9, 1e-12);
  // A triangle with a side on the axis: a cone.
  EXPECT_NEAR(lens::revolvedPolygonVolume({{0, 0}, {0, 3}, {4, 0}}), frustum(4, 3, 0), 1e-12);
}

// A small lens-like profile: both faces from the axis to their rims.
lens::FineProfile smallProfile() {
  // The feed face ends at (10, 8) and the radiation face at (14, 10). These are the f and g of the
  // rim cases above.
  lens::FineProfile profile;
  profile.feedFace = {{10, 0}, {9.5, 4}, {10, 8}};
  profile.radiationFace = {{16, 0}, {15.5, 5}, {14, 10}};
  return profile;
}

// The outline every writer takes runs up the feed-side face, along the rim's
// pieces in order, down the radiation-side face; the mesh and the STEP
// helper's text carry the same corners.
TEST(PartRim, TheOutlineAndWhatEveryWriterTakesHoldTheCorners) {
  const lens::FineProfile faces = smallProfile();
  // A cylinder band at r 10 from z 10 to 14, with a flange 3 wide and 1 thick placed at 11. Its
  // pieces end at (10,10), (11,10), (11,13), (12,13), (12,10) and (14,10).
  const lens::PartRim rim = lens::partRim(faces.feedFace.back(), faces.radiationFace.back(),
                                          {RimBand::Cylinder, lens::Flange{3, 1, 11.0}});
  ASSERT_TRUE(rim.made());
  const lens::FineProfile part = lens::withRim(faces, rim);
  const std::vector<SectionPoint> expected = {{10, 0},  {9.5, 4}, {10, 8},  {10, 10},  {11, 10}, {11, 13},
                                              {12, 13}, {12, 10}, {14, 10}, {15.5, 5}, {16, 0}};
  // The comparison is exact, so every writer must carry the corners unchanged.
  const auto check = [&expected](const std::vector<SectionPoint>& loop, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(loop.size(), expected.size());
    for (std::size_t i = 0; i < loop.size(); ++i) {
      EXPECT_EQ(loop[i].z, expected[i].z) << i;
      EXPECT_EQ(loop[i].r, expected[i].r) << i;
    }
  };
  check(lens::sectionOutline(part), "outline");
  check(lens::meshPlan(part, 1e-3, 16).loop, "mesh");
  // The request is written to text and read back, and the rim pieces must survive in order with
  // exact corners and kinds.
  const auto back = lens::readSolidRequest(lens::solidRequestText({part, 0.0, "mm", "n", "", std::nullopt}));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->profile.rim.size(), rim.pieces.size());
  for (std::size_t i = 0; i < rim.pieces.size(); ++i) {
    EXPECT_EQ(back->profile.rim[i].to.z, rim.pieces[i].to.z);
    EXPECT_EQ(back->profile.rim[i].to.r, rim.pieces[i].to.r);
    EXPECT_EQ(back->profile.rim[i].piece, rim.pieces[i].piece);
  }
  // Bad rim lines are no request.
  const std::string text = lens::solidRequestText({faces, 0.0, "mm", "n", "", std::nullopt});
  // Each bad tail follows a valid request, and each one must make the whole read fail. The tails
  // are an unknown piece name, a count of zero, a count above the lines given, and a misspelt
  // keyword.
  for (const std::string bad : {"rim 1\n1 2 lip\n", "rim 0\n", "rim 2\n1 2 rim\n", "rims 1\n1 2 rim\n"}) {
    EXPECT_FALSE(lens::readSolidRequest(text + bad)) << bad;
  }
}

}  // namespace
