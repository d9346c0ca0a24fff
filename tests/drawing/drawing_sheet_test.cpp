// The drawing's scale, sheets and profile rows: the arithmetic behind the
// sheet, against sizes worked out by hand.
#include "drawing/drawing_sheet.h"
#include "drawing/profile_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DrawingScale, ReadAndWritten) {
  struct Case {
    const char* text;
    bool valid;
    const char* written;
  };
  const Case cases[] = {{"1:2", true, "1:2"}, {" 2 : 1 ", true, "2:1"}, {"1:2.5", true, "1:2.5"},
                        {"0:1", false, ""},   {"1:-5", false, ""},      {"half", false, ""},
                        {"1:", false, ""},    {"1:1e-400", false, ""},  {"1e300:1e-300", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto scale = drawing::readScale(c.text);
    ASSERT_EQ(scale.has_value(), c.valid);
    if (scale) EXPECT_EQ(drawing::scaleText(*scale), c.written);
  }
}

// A box lens of the given length and radius, drawn in millimetres.
drawing::DrawingContent boxLens(double length, double radius, const char* sheet) {
  drawing::DrawingContent content;
  content.profile.feedFace = {{0, 0}, {0, radius}};
  content.profile.radiationFace = {{length, 0}, {length, radius}};
  content.sheet = *drawing::sheetNamed(sheet);
  return content;
}

// The A4 drawing area for the part is 297 - 20 - 10 - 8 - 52 = 207 mm wide
// and 210 - 20 - 42 - 8 - 40 = 100 mm high; A3's 330 by 187 mm.
TEST(DrawingScale, TheLargestStandardScaleThatFits) {
  struct Case {
    double length, radius;
    const char* sheet;
    const char* scale;
  };
  const Case cases[] = {{40, 10, "A4", "5:1"},      {42, 10, "A4", "2:1"},     {100, 50, "A4", "1:1"},
                        {100, 50.1, "A4", "1:2"},    {2000, 10, "A4", "1:10"},  {0.01, 0.002, "A4", "20000:1"},
                        {100, 50.1, "A3", "1:1"},    {330, 93.5, "A3", "1:1"}, {330.1, 10, "A3", "1:2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const auto content = boxLens(c.length, c.radius, c.sheet);
    EXPECT_EQ(drawing::scaleText(drawing::fittingScale(content)), c.scale);
  }
  EXPECT_FALSE(drawing::sheetNamed("A5"));
  EXPECT_FALSE(drawing::fits(boxLens(40, 10, "A4"), {10, 1}));
}

// A feed-side sphere about the feed: its rim at 10, the radiation-side rim
// beyond it (the rim ray runs on radially), between 10 and 11 for this path.
TEST(ProfileRows, StepsToTheWidestRimAndBothRims) {
  lens::LensRequest request;
  request.side = lens::Side::Inner;
  request.surface = lens::Surface::Sphere;
  request.epsilon = 2.56;
  request.radius = 10;
  request.edgeDistance = 20;
  request.edgeThickness = 0.5;
  const auto rims = lens::rimRadiiOf(request);
  ASSERT_TRUE(rims);
  ASSERT_GT(rims->radiationFace, 10.0);
  ASSERT_LT(rims->radiationFace, 11.0);
  EXPECT_EQ(drawing::profileRows(request, 1.0), 12);  // 0, 1, ..., 10 and the outer rim
  EXPECT_EQ(drawing::profileRows(request, 3.0), 6);   // 0, 3, 6, 9 and both rims
  EXPECT_EQ(drawing::profileRows(request, 0.0), 0);
  EXPECT_EQ(drawing::profileRows(request, -1.0), 0);
  EXPECT_EQ(drawing::profileRows(request, 10.0 / drawing::MAX_PROFILE_ROWS), 0);  // more rows than allowed
}

}  // namespace
