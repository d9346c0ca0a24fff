// The part's rim band and flange through the built program: the STL's and the
// STEP's volumes (gmsh) against the lens's Pappus volume on the CSV plus the
// closed forms of the cylinder band and the ring; the cylinder band's
// vertices at the rim radius; the summary's datum; bad shapes refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "lens/csv_faces.h"
#include "run_program.h"
#include "temp_folder.h"

namespace {

using lenstest::CsvRow;
using lenstest::ProgramRun;
using lenstest::readFile;
using lenstest::TempFolder;

constexpr double PI = std::numbers::pi;
// A flat feed-side face at 10 from the feed, its rim the smaller.
const std::string LENS = "design --side inner --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 1.5";

std::vector<CsvRow> csvRows(const TempFolder& folder) {
  std::string header;
  return lenstest::readCsv(readFile(folder.name("lens.csv")), header);
}

// The number after a summary label.
double figure(const std::string& summary, const std::string& label) {
  const auto at = summary.find("  " + label);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(summary.c_str() + at + 2 + label.size(), nullptr);
}

double jsonNumber(const std::string& json, const std::string& key) {
  const auto at = json.find("\"" + key + "\": ");
  if (at == std::string::npos) return std::nan("");
  return std::strtod(json.c_str() + at + key.size() + 4, nullptr);
}

double frustum(double h, double a, double b) { return PI / 3.0 * h * (a * a + a * b + b * b); }

// The part's volume by the test's own sums: Pappus on the CSV's faces, the
// cylinder band as a cylinder less the cone frustum of the straight band,
// the ring of the flange between the band's radius and its outside.
struct Part {
  bool cylinder = false;
  double width = 0.0, thickness = 0.0;  // no flange: 0
  double volume(const std::vector<CsvRow>& rows) const {
    const CsvRow& rim = rows.back();
    const double z1 = rim[0], r1 = rim[1], z2 = rim[2], r2 = rim[3], R = std::max(r1, r2);
    double v = lenstest::pappusVolume(rows);
    if (cylinder) v += PI * R * R * (z2 - z1) - frustum(z2 - z1, r1, r2);
    if (thickness > 0.0) {
      const double band = cylinder ? R : r1 + (r2 - r1) * thickness / (z2 - z1);  // at the feed-side rim
      const double inside = cylinder ? PI * R * R * thickness : frustum(thickness, r1, band);
      v += PI * (R + width) * (R + width) * thickness - inside;
    }
    return v;
  }
};

struct Vertex {
  double z, r;
};

// The STL's facet corners as (z, r), and its volume by the signed tetrahedra from the origin.
std::vector<Vertex> stlVertices(const std::string& stl, double& volume) {
  uint32_t count = 0;
  std::memcpy(&count, stl.data() + 80, 4);
  std::vector<Vertex> out;
  volume = 0.0;
  for (uint32_t i = 0; i < count; ++i) {
    float v[9];
    std::memcpy(v, stl.data() + 84 + 50 * i + 12, 36);
    volume += (v[0] * (double(v[4]) * v[8] - double(v[5]) * v[7]) - v[1] * (double(v[3]) * v[8] - double(v[5]) * v[6]) +
               v[2] * (double(v[3]) * v[7] - double(v[4]) * v[6])) / 6.0;
    for (int k = 0; k < 3; ++k) out.push_back({v[3 * k + 2], std::hypot(double(v[3 * k]), double(v[3 * k + 1]))});
  }
  return out;
}

// The STL's volume within 3 t A of the part's (t the default tolerance, A the
// part's area, bounded above); between the rims along the axis, outside the
// feed-side rim, every vertex lies on the cylinder or the flange's outside
// (a band along the rim ray has no vertex at the cylinder's feed-side corner);
// the summary and the JSON give the part's volume and the flange's datum.
TEST(PartRim, StlVolumeAndCylinderBand) {
  struct Case {
    const char* options;
    Part part;
    double flangeFace;  // NaN: no flange
  };
  const double none = std::nan("");
  const Case cases[] = {
      {"", {}, none},
      {" --rim cylinder", {true}, none},
      {" --rim cylinder --flange 3,0.5", {true, 3.0, 0.5}, 10.0},
      {" --flange 2,0.25", {false, 2.0, 0.25}, 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TempFolder folder;
    const ProgramRun run = lenstest::runArguments(
        folder, LENS + c.options + " --samples 4001 --csv lens.csv --json lens.json --stl lens.stl --unit mm");
    ASSERT_EQ(run.status, 0) << run.errors;
    const auto rows = csvRows(folder);
    const CsvRow& rim = rows.back();
    const double z1 = rim[0], r1 = rim[1], z2 = rim[2], R = std::max(rim[1], rim[3]);
    ASSERT_LT(r1, R);
    const double expected = c.part.volume(rows);
    const double outside = R + c.part.width;
    double area = 0.0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      for (int face = 0; face < 2; ++face) {
        const double *a = &rows[i - 1][2 * face], *b = &rows[i][2 * face];
        area += PI * (a[1] + b[1]) * std::hypot(b[0] - a[0], b[1] - a[1]);
      }
    }
    area += 2 * PI * outside * outside + 2 * PI * outside * (z2 - z1);
    double volume = 0.0;
    const auto vertices = stlVertices(readFile(folder.name("lens.stl")), volume);
    EXPECT_NEAR(volume, expected, 3.0 * 1e-4 * 2 * rim[3] * area);

    const double eps = 1e-5 * R;
    int atCorner = 0;
    for (const Vertex& v : vertices) {
      atCorner += std::fabs(v.z - z1) < eps && std::fabs(v.r - R) < eps;
      if (!c.part.cylinder || v.z < z1 - eps || v.z > z2 + eps || v.r < r1 + eps) continue;
      const bool onBand = std::fabs(v.r - R) < eps, onFlange = std::fabs(v.r - outside) < eps;
      EXPECT_TRUE(onBand || onFlange) << v.z << " " << v.r;
    }
    EXPECT_EQ(atCorner > 0, c.part.cylinder);

    const std::string json = readFile(folder.name("lens.json"));
    if (c.part.cylinder || c.part.thickness > 0.0) {
      EXPECT_NEAR(figure(run.out, "Part volume:"), expected, 1e-6 * expected);
      EXPECT_NEAR(jsonNumber(json, "part_volume"), expected, 1e-6 * expected);
    } else {
      EXPECT_EQ(run.out.find("Part volume:"), std::string::npos);
      EXPECT_EQ(json.find("part_volume"), std::string::npos);
    }
    if (std::isnan(c.flangeFace)) {
      EXPECT_EQ(run.out.find("Feed to flange face:"), std::string::npos);
    } else {
      EXPECT_NEAR(figure(run.out, "Feed to flange face:"), z1, 1e-6);
      EXPECT_NEAR(jsonNumber(json, "feed_to_mounting_face"), z1, 1e-12);
      EXPECT_NEAR(figure(run.out, "Flange outside diameter:"), 2 * outside, 1e-6);
    }
  }
}

// A flange placed along the band: the datum is the position given.
TEST(PartRim, FlangeAtAGivenPositionIsTheDatum) {
  TempFolder folder;
  const ProgramRun run = lenstest::runArguments(folder, LENS + " --rim cylinder --flange 1,0.2,10.3 --json lens.json");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NEAR(figure(run.out, "Feed to flange face:"), 10.3, 1e-9);
  EXPECT_NEAR(jsonNumber(readFile(folder.name("lens.json")), "feed_to_mounting_face"), 10.3, 1e-12);
}

// Whether the Debian Python has gmsh.
bool gmshReads() {
  const TempFolder folder;
  return lenstest::runProgram(folder, lenstest::Invocation{.arguments = {"-c", "import gmsh"},
                                                           .program = "/usr/bin/python3"}).status == 0;
}

// gmsh reads the STEP with a flange as one solid whose volume is the part's
// by the test's own sums; its faces named, the flange's among them.
TEST(PartRim, StepWithAFlangeIsOneSolidOfThePartsVolume) {
  if (!gmshReads()) GTEST_SKIP() << "python3-gmsh is not installed";
  const char* script = R"(import gmsh, sys
gmsh.initialize(); gmsh.option.setNumber("General.Terminal", 0)
gmsh.model.occ.importShapes(sys.argv[1]); gmsh.model.occ.synchronize()
volumes = gmsh.model.getEntities(3)
print("volumes", len(volumes))
print("volume", sum(gmsh.model.occ.getMass(3, t) for _, t in volumes))
)";
  struct Case {
    const char* options;
    Part part;
  };
  const Case cases[] = {
      {" --rim cylinder --flange 3,0.5", {true, 3.0, 0.5}},
      {" --flange 2,0.25", {false, 2.0, 0.25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TempFolder folder;
    folder.file("read.py", script);
    const ProgramRun run = lenstest::runArguments(
        folder, LENS + c.options + " --samples 4001 --csv lens.csv --json lens.json --unit mm --step-file lens.step");
    if (run.status == 64 && run.errors.find("--step-file") != std::string::npos) {
      GTEST_SKIP() << "this build has no STEP: " << run.errors;
    }
    ASSERT_EQ(run.status, 0) << run.errors;
    const ProgramRun read = lenstest::runProgram(
        folder, lenstest::Invocation{.arguments = {"read.py", "lens.step"}, .program = "/usr/bin/python3"});
    ASSERT_EQ(read.status, 0) << read.errors;
    EXPECT_NE(read.out.find("volumes 1\n"), std::string::npos) << read.out;
    const double gmsh = std::strtod(read.out.c_str() + read.out.find("volume ") + 7, nullptr);
    const double expected = c.part.volume(csvRows(folder));
    EXPECT_NEAR(gmsh, expected, 1e-6 * expected);
    EXPECT_NEAR(gmsh, jsonNumber(readFile(folder.name("lens.json")), "part_volume"), 1e-6 * expected);
    const std::string step = readFile(folder.name("lens.step"));
    for (const char* face : {"ADVANCED_FACE('flange'", "ADVANCED_FACE('feed face'", "ADVANCED_FACE('radiation face'"}) {
      EXPECT_NE(step.find(face), std::string::npos) << face;
    }
  }
}

// The drawing sheet says the datum and dimensions the flange's thickness and
// the part's outside diameter.
TEST(PartRim, DrawingShowsTheFlangeAndItsDatum) {
  TempFolder folder;
  const ProgramRun run =
      lenstest::runArguments(folder, LENS + " --rim cylinder --flange 3,0.5 --unit mm --csv lens.csv --drawing d.svg");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string sheet = readFile(folder.name("d.svg"));
  const auto rows = csvRows(folder);
  const double R = std::max(rows.back()[1], rows.back()[3]);
  char datum[64], diameter[64];
  std::snprintf(datum, sizeof datum, "Feed %.3f before the flange", rows.back()[0]);
  std::snprintf(diameter, sizeof diameter, "\u00D8%.3f<", 2 * (R + 3));
  EXPECT_NE(sheet.find(datum), std::string::npos) << datum;
  EXPECT_NE(sheet.find(diameter), std::string::npos) << diameter;
  EXPECT_NE(sheet.find(">0.500<"), std::string::npos);
}

// A rim or flange the part cannot take: one line naming the option (the
// usage after it where the lens had to be designed first), status 64,
// nothing printed, no file written.
TEST(PartRim, BadShapesAreRefusedAndNothingIsWritten) {
  struct Case {
    const char* options;
    const char* start;
  };
  const Case cases[] = {
      {" --rim cone", "lensdesign: --rim: ray or cylinder is expected, got 'cone'"},
      {" --flange 2", "lensdesign: --flange: WIDTH,THICKNESS[,POSITION]"},
      {" --flange 2,0", "lensdesign: --flange: WIDTH,THICKNESS[,POSITION]"},
      {" --flange 2,-1", "lensdesign: --flange: WIDTH,THICKNESS[,POSITION]"},
      {" --flange 0,1", "lensdesign: --flange: WIDTH,THICKNESS[,POSITION]"},
      {" --flange 2,1,3,4", "lensdesign: --flange: WIDTH,THICKNESS[,POSITION]"},
      {" --flange 1000,0.1", "lensdesign: --flange: a width above 0 and at most 10 times"},
      {" --flange 1,0.1,9", "lensdesign: --flange: a ring within the rim's axial span"},
      {" --flange 1,0.1,100", "lensdesign: --flange: a ring within the rim's axial span"},
      {" --flange 1,50", "lensdesign: --flange: a ring within the rim's axial span"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TempFolder folder;
    const ProgramRun run = lenstest::runArguments(folder, LENS + c.options + " --stl lens.stl --json lens.json");
    EXPECT_EQ(run.status, 64);
    EXPECT_EQ(run.errors.rfind(c.start, 0), 0u) << run.errors;
    // One line, at most the usage after it.
    const auto end = run.errors.find('\n');
    EXPECT_TRUE(end + 1 == run.errors.size() || run.errors.find("\nUsage: ") == end) << run.errors;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(folder.name("lens.stl")));
    EXPECT_FALSE(std::filesystem::exists(folder.name("lens.json")));
  }
}

}  // namespace
