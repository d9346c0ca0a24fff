#include "lens/lens_writers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <span>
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

// The lens's meridian traced by the test itself at many radii of the given
// face (each point exact), as one closed polyline: feed-side face up, rim,
// radiation-side face down.
std::vector<lens::SectionPoint> tracedOutline(const lens::LensRequest& request, int intervals) {
  std::vector<lens::SectionPoint> feed, radiation;
  for (int i = 0; i <= intervals; ++i) {
    const auto trace = lens::traceSample(request, request.radius * i / intervals);
    EXPECT_EQ(trace.failure, lens::Failure::None);
    feed.push_back({trace.sample.z1, trace.sample.r1});
    radiation.push_back({trace.sample.z2, trace.sample.r2});
  }
  feed.insert(feed.end(), radiation.rbegin(), radiation.rend());
  return feed;
}

// Volume (Pappus, frustums) and surface area of the solid turned from an outline.
std::pair<double, double> volumeAndArea(const std::vector<lens::SectionPoint>& outline) {
  double volume = 0.0, area = 0.0;
  for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
    const auto& a = outline[i];
    const auto& b = outline[i + 1];
    volume += (b.z - a.z) * (a.r * a.r + a.r * b.r + b.r * b.r);
    area += (a.r + b.r) * std::hypot(b.z - a.z, b.r - a.r);
  }
  return {std::fabs(volume) * M_PI / 3.0, area * M_PI};
}

// The exact volume by the test's own integration: frustums converge as the
// square of the spacing, so two tracings and Richardson's step.
double exactVolume(const lens::LensRequest& request) {
  const double coarse = volumeAndArea(tracedOutline(request, 2000)).first;
  const double fine = volumeAndArea(tracedOutline(request, 4000)).first;
  return fine + (fine - coarse) / 3.0;
}

double distanceToOutline(double z, double r, const std::vector<lens::SectionPoint>& outline) {
  double nearest = INFINITY;
  for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
    const auto& a = outline[i];
    const auto& b = outline[i + 1];
    const double dz = b.z - a.z, dr = b.r - a.r, length2 = dz * dz + dr * dr;
    const double s = length2 > 0 ? std::clamp(((z - a.z) * dz + (r - a.r) * dr) / length2, 0.0, 1.0) : 0.0;
    nearest = std::min(nearest, std::hypot(z - a.z - s * dz, r - a.r - s * dr));
  }
  return nearest;
}

struct MeshCase {
  const char* name;
  lens::LensRequest request;
  double tolerance;
  std::optional<int32_t> segments;
  lens::MeshPlacement placement;
};

const MeshCase MESHES[] = {
    {"silicon, flat inner face", lensOf(lens::Side::Inner, lens::Surface::Flat, 11.7, 10, 10, 1), 2e-3, {}, {}},
    {"alumina, flat outer face", lensOf(lens::Side::Outer, lens::Surface::Flat, 9.8, 10, 10, 1), 1e-3, {}, {}},
    {"foam, flat inner face, moved and in cm", lensOf(lens::Side::Inner, lens::Surface::Flat, 1.1, 10, 40, 1), 5e-3,
     {}, {-40.0, 0.1}},
    {"spherical outer face, no edge thickness", lensOf(lens::Side::Outer, lens::Surface::Sphere, 2.56, 10, 12, 0, 0),
     4e-3, 90, {}},
    {"spherical inner face hollowed towards the lens",
     lensOf(lens::Side::Inner, lens::Surface::Sphere, 2.56, 10, 15, 3, 5), 2e-3, {}, {}},
};

lens::MeshPlan planOf(const MeshCase& c) {
  return lens::meshPlan(lens::fineProfile(c.request, c.tolerance / 8), c.tolerance, c.segments);
}

// admesh finds a closed, connected solid with nothing to mend; its volume,
// and the test's own sum over the facets, lie within 3 t A of the exact
// volume (t the tolerance, A the area); stored normals are the unit normals
// of the vertex order and point outward.
TEST(StlSolid, ClosedOutwardSolidWithinTheToleranceOfTheExactVolume) {
  for (const auto& c : MESHES) {
    SCOPED_TRACE(c.name);
    const std::string stl = lens::stlSolid(planOf(c), c.placement, "lensdesign solid, unit mm");
    const int64_t facets = lens::stlFacetCount(stl);
    ASSERT_EQ(stl.size(), 84u + 50u * static_cast<std::size_t>(facets));
    EXPECT_EQ(stl.substr(0, 80), "lensdesign solid, unit mm" + std::string(55, ' '));
    const double factor3 = std::pow(c.placement.factor, 3);
    const double exact = exactVolume(c.request) * factor3;
    const double allowed = 3.0 * c.tolerance * volumeAndArea(tracedOutline(c.request, 1000)).second * factor3;

    TempFolder folder;
    const std::string report = commandOutput("admesh '" + folder.file("lens.stl", stl) + "' 2>&1");
    if (report.find("Binary STL") != std::string::npos) {
      for (const char* label : {"Total disconnected facets", "Degenerate facets", "Edges fixed", "Facets removed",
                                "Facets added", "Facets reversed", "Backwards edges", "Normals fixed"}) {
        EXPECT_EQ(reported(report, label), 0.0) << label << "\n" << report;
      }
      EXPECT_EQ(reported(report, "Number of parts"), 1.0);
      EXPECT_NE(report.find("No holes need to be filled"), std::string::npos);
      EXPECT_NEAR(reported(report, "Volume"), exact, allowed);
    }
    double volume = 0.0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(facets); ++i) {
      const Facet f = facetAt(stl, i);
      const double u[] = {f.b[0] - f.a[0], f.b[1] - f.a[1], f.b[2] - f.a[2]};
      const double v[] = {f.c[0] - f.a[0], f.c[1] - f.a[1], f.c[2] - f.a[2]};
      const double n[] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (int k = 0; k < 3; ++k) ASSERT_NEAR(f.normal[k], n[k] / length, 1e-4) << "facet " << i;
      volume += (double(f.a[0]) * n[0] + double(f.a[1]) * n[1] + double(f.a[2]) * n[2]) / 6.0;
    }
    EXPECT_NEAR(volume, exact, allowed);
  }
}

// Every vertex lies on the lens, and every facet's centre and edge midpoints
// within the tolerance of it, against the test's own dense tracing.
TEST(StlSolid, FacetsWithinTheToleranceOfTheExactFaces) {
  for (const auto& c : MESHES) {
    if (c.segments) continue;  // a count given may leave the tolerance
    SCOPED_TRACE(c.name);
    // Its chords lie within about 1e-6 of the faces, far inside any tolerance here.
    const auto outline = tracedOutline(c.request, 2000);
    const std::string stl = lens::stlSolid(planOf(c), c.placement, "");
    const auto meridian = [&](const std::array<double, 3>& p) {
      return distanceToOutline(p[2] / c.placement.factor - c.placement.shift, std::hypot(p[0], p[1]) / c.placement.factor,
                               outline);
    };
    double worstVertex = 0.0, worstFacet = 0.0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(lens::stlFacetCount(stl)); i += 37) {
      const Facet f = facetAt(stl, i);
      const std::array<std::array<double, 3>, 3> v = {{{f.a[0], f.a[1], f.a[2]}, {f.b[0], f.b[1], f.b[2]},
                                                       {f.c[0], f.c[1], f.c[2]}}};
      for (const auto& p : v) worstVertex = std::max(worstVertex, meridian(p));
      const auto mix = [&](double wa, double wb, double wc) {
        std::array<double, 3> p{};
        for (int k = 0; k < 3; ++k) p[k] = wa * v[0][k] + wb * v[1][k] + wc * v[2][k];
        return meridian(p);
      };
      worstFacet = std::max({worstFacet, mix(1 / 3., 1 / 3., 1 / 3.), mix(.5, .5, 0), mix(0, .5, .5), mix(.5, 0, .5)});
    }
    EXPECT_LT(worstVertex, 1e-6 * 50);
    EXPECT_LE(worstFacet, c.tolerance);
    // Not far finer than asked: the tolerance is spent, not wasted.
    EXPECT_GT(worstFacet, 0.2 * c.tolerance);
  }
}

// A flat face needs no ring between axis and rim: one fan of facets in its plane.
TEST(StlSolid, FlatFaceIsOneFan) {
  lens::MeshPlan plan = planOf(MESHES[0]);
  plan.segments = 36;
  const std::string stl = lens::stlSolid(plan, {}, "");
  int64_t inPlane = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(lens::stlFacetCount(stl)); ++i) {
    const Facet f = facetAt(stl, i);
    if (f.a[2] == 10.0f && f.b[2] == 10.0f && f.c[2] == 10.0f) {
      ++inPlane;
      EXPECT_EQ(f.normal[2], -1.0f);
    }
  }
  EXPECT_EQ(inPlane, 36);
}

// The steps around the axis: the fewest whose chord's sagitta R (1 - cos(pi/K))
// stays within the allowance; a count given is kept.
TEST(MeshPlan, SegmentsAroundTheAxisFromTheTolerance) {
  const struct {
    double radius, sagitta;
    int32_t expected;
  } cases[] = {
      {1.0, 1.0 - std::cos(M_PI / 100), 100},
      {1.0, 1.0001 * (1.0 - std::cos(M_PI / 100)), 100},
      {1.0, 0.9999 * (1.0 - std::cos(M_PI / 100)), 101},
      {10.0, 10.0 * (1.0 - std::cos(M_PI / 7)), 7},
      {1.0, 0.9, 3},   // coarser than a triangle: still three
      {0.0, 1e-3, 3},  // no radius
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lens::segmentsFor(c.radius, c.sagitta), c.expected) << c.radius << " " << c.sagitta;
  }
  EXPECT_EQ(planOf(MESHES[3]).segments, 90);
  // Half the tolerance at the largest radius, about 10.4 for the silicon lens.
  const lens::MeshPlan plan = planOf(MESHES[0]);
  double largest = 0.0;
  for (const auto& p : plan.loop) largest = std::max(largest, p.r);
  EXPECT_EQ(plan.segments, lens::segmentsFor(largest, 1e-3));
}

// The shared-vertex mesh is the STL's solid: a closed surface of genus 0
// (V - E + F = 2) whose every edge two triangles cross in opposite
// directions, with the STL's volume.
TEST(MeshPlan, IndexedMeshIsClosedAndOriented) {
  for (const auto& c : MESHES) {
    SCOPED_TRACE(c.name);
    const lens::MeshPlan plan = planOf(c);
    const lens::IndexedMesh mesh = lens::indexedMesh(plan, c.placement);
    ASSERT_EQ(mesh.triangles.size(), lens::triangleCount(plan));
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    double volume = 0.0;
    for (const auto& t : mesh.triangles) {
      for (int k = 0; k < 3; ++k) ++directed[{t[k], t[(k + 1) % 3]}];
      const auto& a = mesh.vertices[t[0]];
      const auto& b = mesh.vertices[t[1]];
      const auto& d = mesh.vertices[t[2]];
      volume += (a[0] * (b[1] * d[2] - b[2] * d[1]) - a[1] * (b[0] * d[2] - b[2] * d[0]) +
                 a[2] * (b[0] * d[1] - b[1] * d[0])) / 6.0;
    }
    for (const auto& [edge, count] : directed) {
      ASSERT_EQ(count, 1);
      ASSERT_EQ(directed.count({edge.second, edge.first}), 1u);
    }
    const auto V = static_cast<int64_t>(mesh.vertices.size()), E = static_cast<int64_t>(directed.size() / 2),
               F = static_cast<int64_t>(mesh.triangles.size());
    EXPECT_EQ(V - E + F, 2);
    EXPECT_NEAR(volume, exactVolume(c.request) * std::pow(c.placement.factor, 3), 0.01 * volume);
  }
}

// The part's text reads back as it was; texts that are not one are refused.
TEST(MeshPlan, PartMeshTextReadsBack) {
  lens::PartMesh part{planOf(MESHES[2]), {-40.0, 0.1}, "Lens, 30 GHz", "PTFE"};
  const auto back = lens::readPartMesh(lens::partMeshText(part));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->name, part.name);
  EXPECT_EQ(back->material, part.material);
  EXPECT_EQ(back->plan.segments, part.plan.segments);
  EXPECT_EQ(back->placement.shift, -40.0);
  EXPECT_EQ(back->placement.factor, 0.1);
  ASSERT_EQ(back->plan.loop.size(), part.plan.loop.size());
  for (std::size_t i = 0; i < part.plan.loop.size(); ++i) {
    EXPECT_EQ(back->plan.loop[i].z, part.plan.loop[i].z);
    EXPECT_EQ(back->plan.loop[i].r, part.plan.loop[i].r);
  }
  for (const char* text : {"", "name a\nmaterial \n90 0 1\n1\n0 0\nextra\n", "name a\nmaterial \n2 0 1\n0\n",
                           "name a\nmaterial \n90 0 1\n2\n0 0\n", "title a\nmaterial \n90 0 1\n0\n",
                           "name a\nmaterial \n90 0 1\n1\n0 -1\n", "name a\nmaterial \n90.5 0 1\n0\n"}) {
    EXPECT_FALSE(lens::readPartMesh(text).has_value()) << text;
  }
  // The lens and a layer, one after the other; neither alone is the pair.
  lens::PartMesh layer{planOf(MESHES[0]), {-40.0, 0.1}, "layer", "matching layer"};
  const std::string pair = lens::partMeshesText({part, layer});
  const auto parts = lens::readPartMeshes(pair);
  ASSERT_TRUE(parts.has_value());
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[1].name, "layer");
  EXPECT_EQ((*parts)[1].plan.loop.size(), layer.plan.loop.size());
  EXPECT_FALSE(lens::readPartMesh(pair).has_value());
  EXPECT_FALSE(lens::readPartMeshes(pair.substr(0, pair.size() - 6)).has_value());
  EXPECT_FALSE(lens::readPartMeshes("").has_value());
}

TEST(SvgSection, WellFormedWithEveryKthRayMirrored) {
  const auto design = lens::synthesize(MESHES[0].request, 0.1, 101);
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
  for (const auto& solid : std::span(MESHES).first(4)) {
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
