#include "lens/lens_writers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <string>

#include "csv_faces.h"
#include "lens_request.h"
#include "temp_folder.h"

namespace {

using lenstest::TempFolder;

using lenstest::lensOf;

std::string commandOutput(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return out;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
  return out;
}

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
  const std::string svg = lens::svgSection(design, 25);
  TempFolder folder;
  const std::string path = folder.file("lens.svg", svg);
  EXPECT_EQ(commandOutput("xmllint --noout '" + path + "' 2>&1 && echo well-formed"), "well-formed\n");
  // Samples 1, 26, 51, 76, 101: the axial ray once, the others in both halves.
  std::size_t rays = 0;
  for (std::size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1)) {
    ++rays;
  }
  EXPECT_EQ(rays, 9u);
  EXPECT_NE(svg.find("<polygon"), std::string::npos);
  // Every ray starts at the feed.
  EXPECT_EQ(svg.find("<polyline points=\"0,-0 "), svg.find("<polyline"));
}

}  // namespace
