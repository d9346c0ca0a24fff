#include "lens/lens_writers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <vector>
#include <string>

#include "csv_faces.h"
#include "lens_request.h"
#include "outside_tools.h"
#include "temp_folder.h"

namespace {

using lenstest::commandOutput;
using lenstest::TempFolder;

using lenstest::lensOf;

// A number from admesh's report, after `label`.
double reported(const std::string& report, const std::string& label) {
  const std::regex pattern(label + R"(\s*:\s*(-?[0-9.]+))");
  std::smatch match;
  if (!std::regex_search(report, match, pattern)) return std::nan("");
  return std::stod(match[1]);
}

struct Facet {
  std::array<float, 3> normal, a, b, c;
};

Facet facetAt(const std::string& stl, std::size_t index) {
  Facet facet;
  std::memcpy(&facet, stl.data() + 84 + 50 * index, 48);  // little-endian host
  return facet;
}

const struct {
  const char* name;
  lens::LensRequest request;
  int32_t segments;
  double scale;
} SOLIDS[] = {
    {"silicon, flat inner face", lensOf(lens::Side::Inner, lens::Surface::Flat, 11.7, 10, 10, 1), 180, 1},
    {"alumina, flat outer face", lensOf(lens::Side::Outer, lens::Surface::Flat, 9.8, 10, 10, 1), 360, 1},
    {"foam, flat inner face", lensOf(lens::Side::Inner, lens::Surface::Flat, 1.1, 10, 40, 1), 64, 2.5},
    {"spherical outer face, no edge thickness",
     lensOf(lens::Side::Outer, lens::Surface::Sphere, 2.56, 10, 12, 0, 0), 90, 1},
};

// admesh finds a closed, connected solid with nothing to mend, and its
// volume is the volume of revolution of the CSV profile.
TEST(StlSolid, ClosedOutwardSolidWithTheVolumeOfTheProfile) {
  for (const auto& solid : SOLIDS) {
    SCOPED_TRACE(solid.name);
    const auto design = lens::synthesize(solid.request, solid.request.radius / 3500.0, 3501);
    ASSERT_TRUE(design.complete()) << lens::describe(design.failure);
    const std::string stl = lens::stlSolid(design, solid.segments, solid.scale);
    const int64_t facets = lens::stlFacetCount(stl);
    ASSERT_EQ(stl.size(), 84u + 50u * static_cast<std::size_t>(facets));
    TempFolder folder;
    const std::string path = folder.file("lens.stl", stl);
    const std::string report = commandOutput("admesh '" + path + "' 2>&1");
    ASSERT_NE(report.find("Binary STL"), std::string::npos) << report;
    for (const char* label : {"Total disconnected facets", "Degenerate facets", "Edges fixed",
                              "Facets removed", "Facets added", "Facets reversed", "Backwards edges",
                              "Normals fixed"}) {
      EXPECT_EQ(reported(report, label), 0.0) << label << "\n" << report;
    }
    EXPECT_EQ(reported(report, "Number of parts"), 1.0);
    EXPECT_NE(report.find("No holes need to be filled"), std::string::npos);

    std::string header;
    const auto rows = lenstest::readCsv(lens::csvTable(design), header);
    const double pappus = lenstest::pappusVolume(rows) * std::pow(solid.scale, 3);
    EXPECT_NEAR(reported(report, "Volume"), pappus, 0.005 * pappus);

    // Stored normals are the unit normals of the vertex order, and point
    // outward: the divergence theorem gives a positive volume.
    double volume = 0.0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(facets); ++i) {
      const Facet f = facetAt(stl, i);
      const double u[] = {f.b[0] - f.a[0], f.b[1] - f.a[1], f.b[2] - f.a[2]};
      const double v[] = {f.c[0] - f.a[0], f.c[1] - f.a[1], f.c[2] - f.a[2]};
      const double n[] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (int k = 0; k < 3; ++k) ASSERT_NEAR(f.normal[k], n[k] / length, 1e-4) << "facet " << i;
      volume += (f.a[0] * n[0] + f.a[1] * n[1] + f.a[2] * n[2]) / 6.0;
    }
    EXPECT_NEAR(volume, pappus, 0.005 * pappus);
  }
}

// A flat face needs no ring between axis and rim; a curved one keeps enough
// rings to stay within the chord error of the segments.
TEST(StlSolid, ProfileKeepsOnlyTheRingsTheSegmentsCanShow) {
  const auto design = lens::synthesize(SOLIDS[0].request, 10.0 / 3500.0, 3501);
  const std::string coarse = lens::stlSolid(design, 36, 1);
  const std::string fine = lens::stlSolid(design, 360, 1);
  EXPECT_LT(lens::stlFacetCount(coarse) * 10, lens::stlFacetCount(fine));
  EXPECT_LT(fine.size(), 5'500'000u);
  // The flat feed-side face is one fan of facets in the plane z = 10.
  int64_t inPlane = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(lens::stlFacetCount(coarse)); ++i) {
    const Facet f = facetAt(coarse, i);
    if (f.a[2] == 10.0f && f.b[2] == 10.0f && f.c[2] == 10.0f) {
      ++inPlane;
      EXPECT_EQ(f.normal[2], -1.0f);
    }
  }
  EXPECT_EQ(inPlane, 36);
}

TEST(SvgSection, WellFormedWithEveryKthRayMirrored) {
  const auto design = lens::synthesize(SOLIDS[0].request, 0.1, 101);
  const std::string svg = lens::svgSection(design, 25, "mm");
  TempFolder folder;
  const std::string path = folder.file("lens.svg", svg);
  EXPECT_EQ(commandOutput("xmllint --noout '" + path + "' 2>&1 && echo well-formed"), "well-formed\n");
  // Samples 1, 26, 51, 76, 101: the axial ray once, the others in both halves.
  const std::string rays = svg.substr(0, svg.find("<g class="));
  std::size_t count = 0;
  for (std::size_t at = rays.find("<polyline"); at != std::string::npos; at = rays.find("<polyline", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 9u);
  EXPECT_NE(svg.find("<polygon"), std::string::npos);
  // Every ray starts at the feed.
  EXPECT_EQ(svg.find("<polyline points=\"0,-0 "), svg.find("<polyline"));
}

// The points of the n-th polyline of a group.
std::vector<std::pair<double, double>> polylinePoints(const std::string& group, int n) {
  std::size_t at = 0;
  for (int k = 0; k <= n; ++k) at = group.find("<polyline points=\"", at) + 18;
  std::istringstream text(group.substr(at, group.find('"', at) - at));
  std::vector<std::pair<double, double>> points;
  double x = 0, y = 0;
  char comma = 0;
  while (text >> x >> comma >> y) points.emplace_back(x, y);
  return points;
}

// Millimetres in a unit (a design without a unit is drawn as if in millimetres).
double millimetresIn(const std::string& unit) {
  if (unit == "cm") return 10.0;
  if (unit == "m") return 1000.0;
  if (unit == "in") return 25.4;
  return 1.0;
}

// Millimetres on paper per design unit, from the scale written on the drawing
// ("scale 1:5", "scale 2:1", or without a unit "scale: 1 unit drawn as 0.5 mm").
double paperPerUnit(const std::string& svg, const std::string& unit) {
  std::smatch m;
  if (std::regex_search(svg, m, std::regex(">scale ([0-9.e+]+):([0-9.e+]+)<"))) {
    return std::stod(m[1]) / std::stod(m[2]) * millimetresIn(unit);
  }
  if (std::regex_search(svg, m, std::regex(">scale: 1 unit drawn as ([0-9.e+-]+) mm<"))) return std::stod(m[1]);
  ADD_FAILURE() << "no scale on the drawing";
  return 1.0;
}

// The dimensions of the README's lens (flat inner face, eps 2.56, R = D = 10,
// T = 1; its table: axis row 9.5702 thick, rim row r2 = 11.006 and path
// 2.2762): each is written with its value, and the dimension line drawn
// between the extension lines is as long as the value says at the scale
// written on the drawing.
TEST(SvgSection, DimensionLinesAsLongAsTheirValues) {
  const auto design = lens::synthesize(lensOf(lens::Side::Inner, lens::Surface::Flat, 2.56, 10, 10, 1), 1.0, 11);
  const std::string svg = lens::svgSection(design, 2, "mm");
  const double paper = paperPerUnit(svg, "mm");
  const struct {
    const char* label;
    double value;  // independent of the drawing: the face's plane, the README's table
  } expected[] = {{"focal distance", 10.0}, {"centre thickness", 9.5702}, {"edge thickness", 2.2762},
                  {"aperture \u2300", 2 * 11.006}};
  std::size_t found = 0;
  for (std::size_t at = svg.find("<g class=\"dimension\">"); at != std::string::npos;
       at = svg.find("<g class=\"dimension\">", at + 1), ++found) {
    const std::string group = svg.substr(at, svg.find("</g>", at) - at);
    const auto a = polylinePoints(group, 0).back(), b = polylinePoints(group, 1).back();
    const auto textAt = group.find("\">", group.find("<text")) + 2;
    const std::string words = group.substr(textAt, group.find("</text>") - textAt);
    ASSERT_LT(found, std::size(expected));
    SCOPED_TRACE(words);
    const std::string label = expected[found].label;
    ASSERT_EQ(words.substr(0, label.size()), label);
    EXPECT_EQ(words.substr(words.size() - 3), " mm");
    const double written = std::stod(words.substr(label.size() + 1));
    EXPECT_NEAR(written, expected[found].value, 6e-4);
    EXPECT_NEAR(std::hypot(a.first - b.first, a.second - b.second) / paper, written, 1e-5 * written);
  }
  EXPECT_EQ(found, std::size(expected));
}

// The scale bar is a round length (1, 2 or 5 times a power of ten), drawn
// as long as its label says at the scale written on the drawing, for lenses
// from a thousandth to ten thousand units; the scale is a standard one and
// keeps the lens within 110 mm on paper.
TEST(SvgSection, ScaleBarOfARoundLengthInTheUnit) {
  for (const double size : {0.001, 1.0, 37.0, 10000.0}) {
    SCOPED_TRACE(size);
    const auto design =
        lens::synthesize(lensOf(lens::Side::Inner, lens::Surface::Flat, 2.56, size, size, 0.1 * size), 0.25 * size, 5);
    for (const std::string unit : {"in", "", "m"}) {
      SCOPED_TRACE(unit);
      const std::string svg = lens::svgSection(design, 1, unit);
      const double paper = paperPerUnit(svg, unit);
      // A standard scale: 1, 2 or 5 times a power of ten, either way round.
      const double factor = paper / millimetresIn(unit);
      const double factorMantissa = factor / std::pow(10.0, std::floor(std::log10(factor) + 1e-9));
      const double inverseMantissa = 1 / factor / std::pow(10.0, std::floor(std::log10(1 / factor) + 1e-9));
      EXPECT_TRUE(std::abs(factorMantissa - 1) < 1e-6 || std::abs(factorMantissa - 2) < 1e-6 ||
                  std::abs(factorMantissa - 5) < 1e-6 || std::abs(inverseMantissa - 2) < 1e-6 ||
                  std::abs(inverseMantissa - 5) < 1e-6)
          << factor;
      // The feed (at 0) to the end of the rays (beyond the lens's back at
      // about 1.2 size) is the lens's length on paper.
      const double drawn = paper * design.samples.back().z2;
      EXPECT_GT(drawn, 40.0 / 2.5);
      EXPECT_LT(drawn, 110.0);
      const auto at = svg.find("<g class=\"scale\">");
      ASSERT_NE(at, std::string::npos);
      const std::string group = svg.substr(at, svg.find("</g>", at) - at);
      const auto bar = polylinePoints(group, 0);
      const auto textAt = group.find("\">", group.find("<text")) + 2;
      const std::string words = group.substr(textAt, group.find("</text>") - textAt);
      const double length = std::stod(words);
      EXPECT_NEAR(bar.back().first - bar.front().first, paper * length, 1e-6 * paper * length);
      const double mantissa = length / std::pow(10.0, std::floor(std::log10(length) + 1e-9));
      EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 || std::abs(mantissa - 5) < 1e-9)
          << words;
      EXPECT_LE(length, 0.2 * 2 * 1.2 * size);
      EXPECT_NE(words.find(unit.empty() ? "design's unit" : " " + unit), std::string::npos) << words;
    }
  }
}

// Nothing is drawn outside the view box: every point of every element lies in it.
TEST(SvgSection, EveryPointInsideTheViewBox) {
  for (const auto& solid : SOLIDS) {
    SCOPED_TRACE(solid.name);
    const std::string svg = lens::svgSection(lens::synthesize(solid.request, 0.5, 21), 3, "cm");
    const auto boxAt = svg.find("viewBox=\"") + 9;
    std::istringstream box(svg.substr(boxAt, svg.find('"', boxAt) - boxAt));
    double left = 0, top = 0, width = 0, height = 0;
    box >> left >> top >> width >> height;
    for (std::size_t at = svg.find("points=\""); at != std::string::npos; at = svg.find("points=\"", at + 1)) {
      std::istringstream text(svg.substr(at + 8, svg.find('"', at + 8) - at - 8));
      double x = 0, y = 0;
      char comma = 0;
      while (text >> x >> comma >> y) {
        EXPECT_TRUE(x >= left && x <= left + width && y >= top && y <= top + height) << x << "," << y;
      }
    }
  }
}

// The points of the first polygon (the section) back in the design's unit.
std::vector<std::pair<double, double>> sectionPoints(const std::string& svg, double paper) {
  const auto at = svg.find("<polygon points=\"") + 17;
  std::istringstream text(svg.substr(at, svg.find('"', at) - at));
  std::vector<std::pair<double, double>> points;
  double x = 0, y = 0;
  char comma = 0;
  while (text >> x >> comma >> y) points.emplace_back(x / paper, -y / paper);
  return points;
}

// A face traced densely, independently of the drawing: the exact points at
// 20001 radii of the given face.
std::vector<std::pair<double, double>> tracedFace(const lens::LensRequest& request, bool feedSide) {
  std::vector<std::pair<double, double>> face;
  for (int i = 0; i <= 20000; ++i) {
    const lens::SampleTrace t = lens::traceSample(request, request.radius * i / 20000.0);
    EXPECT_EQ(t.failure, lens::Failure::None);
    face.emplace_back(feedSide ? t.sample.z1 : t.sample.z2, feedSide ? t.sample.r1 : t.sample.r2);
  }
  return face;
}

double distanceToPolyline(std::pair<double, double> p, const std::vector<std::pair<double, double>>& line) {
  double nearest = INFINITY;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const double dz = line[i + 1].first - line[i].first, dr = line[i + 1].second - line[i].second;
    const double length2 = dz * dz + dr * dr;
    double t = length2 > 0 ? ((p.first - line[i].first) * dz + (p.second - line[i].second) * dr) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    nearest = std::min(nearest, std::hypot(p.first - line[i].first - t * dz, p.second - line[i].second - t * dr));
  }
  return nearest;
}

// With four samples the table's polyline is far off the curved face; the
// section follows the exact faces instead: every drawn point, and the middle
// of every chord, lies within the chordal tolerance of one of the faces
// traced on their own, for the default tolerance and a finer one given.
TEST(SvgSection, FacesWithinTheToleranceOfTheExactFacesWhateverTheSampling) {
  const struct {
    const char* name;
    lens::LensRequest request;
    std::optional<double> tolerance;
    double expected;  // the tolerance in force
  } cases[] = {
      {"flat inner face, default", lensOf(lens::Side::Inner, lens::Surface::Flat, 2.56, 30, 40, 1.5), {}, 0.0},
      {"flat inner face, 1e-3", lensOf(lens::Side::Inner, lens::Surface::Flat, 2.56, 30, 40, 1.5), 1e-3, 1e-3},
      {"flat outer face, default", lensOf(lens::Side::Outer, lens::Surface::Flat, 9.8, 10, 10, 1), {}, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto design = lens::synthesizeToRim(c.request, 4);
    ASSERT_TRUE(design.complete());
    const double tolerance = c.tolerance ? c.expected : 1e-4 * 2 * design.samples.back().r2;
    const std::string svg = lens::svgSection(design, 1, "mm", c.tolerance);
    const auto points = sectionPoints(svg, paperPerUnit(svg, "mm"));
    const auto feedFace = tracedFace(c.request, true), radiationFace = tracedFace(c.request, false);
    ASSERT_GT(points.size(), 4u * 4u);
    // Each point near the face it belongs to; each chord's middle too, but
    // for the two chords of the rim band, which join the faces.
    const auto nearFace = [&](std::pair<double, double> p) {
      const std::pair<double, double> mirrored{p.first, std::abs(p.second)};
      const double feed = distanceToPolyline(mirrored, feedFace), radiation = distanceToPolyline(mirrored, radiationFace);
      return std::pair{std::min(feed, radiation), feed <= radiation};
    };
    double worst = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const auto& a = points[i];
      const auto& b = points[(i + 1) % points.size()];
      const auto [aOff, aFeed] = nearFace(a);
      const auto [bOff, bFeed] = nearFace(b);
      worst = std::max(worst, aOff);
      if (aFeed == bFeed) worst = std::max(worst, nearFace({0.5 * (a.first + b.first), 0.5 * (a.second + b.second)}).first);
    }
    EXPECT_LE(worst, tolerance);
    // The table's own chords miss the curved face by far more.
    double tableWorst = 0.0;
    for (std::size_t i = 0; i + 1 < design.samples.size(); ++i) {
      const auto& s = design.samples[i];
      const auto& t = design.samples[i + 1];
      const bool feedCurved = c.request.side == lens::Side::Outer;
      const auto& face = feedCurved ? feedFace : radiationFace;
      const std::pair<double, double> middle =
          feedCurved ? std::pair{0.5 * (s.z1 + t.z1), 0.5 * (s.r1 + t.r1)} : std::pair{0.5 * (s.z2 + t.z2), 0.5 * (s.r2 + t.r2)};
      tableWorst = std::max(tableWorst, distanceToPolyline(middle, face));
    }
    EXPECT_GT(tableWorst, 10 * tolerance);
  }
}

}  // namespace
