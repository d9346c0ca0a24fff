// The dimensions the design command is asked for, its summary figures and
// its solids and sections, checked through the built program against the CSV
// it writes and against outside readers (gmsh for STEP, ezdxf for DXF).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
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

const double NONE = std::numeric_limits<double>::quiet_NaN();

ProgramRun design(const TempFolder& folder, const std::string& arguments) {
  return lenstest::runArguments(folder, "design " + arguments);
}

// An outside reader: the Debian Python on a script in the folder.
ProgramRun python(const TempFolder& folder, const std::vector<std::string>& arguments) {
  return lenstest::runProgram(folder, lenstest::Invocation{.arguments = arguments, .program = "/usr/bin/python3"});
}

std::vector<CsvRow> csvRows(const TempFolder& folder, const std::string& name) {
  std::string header;
  return lenstest::readCsv(readFile(folder.name(name)), header);
}

// The number after a summary label such as "F/D:".
double figure(const std::string& summary, const std::string& label) {
  const auto at = summary.find("  " + label);
  if (at == std::string::npos) return NONE;
  return std::strtod(summary.c_str() + at + 2 + label.size(), nullptr);
}

// Whether the Debian Python has a module (python3 on PATH may be another one).
bool pythonHas(const std::string& module) {
  const TempFolder folder;
  return python(folder, {"-c", "import " + module}).status == 0;
}

// "key value..." lines of an outside reader's report.
std::map<std::string, std::vector<double>> report(const std::string& text) {
  std::map<std::string, std::vector<double>> values;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    for (double value; fields >> value;) values[key].push_back(value);
  }
  return values;
}

// The closed section: feed-side face out, radiation-side face back.
std::vector<lenstest::Point2> sectionLoop(const std::vector<CsvRow>& rows) {
  std::vector<lenstest::Point2> loop;
  for (const auto& row : rows) loop.push_back({row[0], row[1]});
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) loop.push_back({(*row)[2], (*row)[3]});
  return loop;
}

struct Moments {
  double area = 0.0, z = 0.0, r = 0.0;  // signed-free area and centroid
};

// Shoelace area and centroid of a closed polygon.
Moments momentsOf(const std::vector<lenstest::Point2>& polygon) {
  double twiceArea = 0.0, sz = 0.0, sr = 0.0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const auto a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    const double cross = a.z * b.r - b.z * a.r;
    twiceArea += cross;
    sz += (a.z + b.z) * cross;
    sr += (a.r + b.r) * cross;
  }
  return {std::fabs(twiceArea) / 2.0, sz / (3.0 * twiceArea), sr / (3.0 * twiceArea)};
}

double distanceToSegment(lenstest::Point2 p, lenstest::Point2 a, lenstest::Point2 b) {
  const double dz = b.z - a.z, dr = b.r - a.r, length2 = dz * dz + dr * dr;
  const double s = length2 > 0.0 ? std::clamp(((p.z - a.z) * dz + (p.r - a.r) * dr) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p.z - a.z - s * dz, p.r - a.r - s * dr);
}

// Volume enclosed by a binary STL: the signed tetrahedra from the origin.
double stlVolume(const std::string& stl) {
  uint32_t count = 0;
  std::memcpy(&count, stl.data() + 80, 4);
  double volume = 0.0;
  for (uint32_t i = 0; i < count; ++i) {
    float v[9];
    std::memcpy(v, stl.data() + 84 + 50 * i + 12, 36);
    volume += (v[0] * (double(v[4]) * v[8] - double(v[5]) * v[7]) - v[1] * (double(v[3]) * v[8] - double(v[5]) * v[6]) +
               v[2] * (double(v[3]) * v[7] - double(v[4]) * v[6])) / 6.0;
  }
  return volume;
}

const char* LENSES[] = {
    "--side inner --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 1",
    "--side outer --eps 2.3 --aperture-diameter 22 --edge-distance 12 --surface sphere --center 0 --edge-thickness 1",
};

// ---------------------------------------------------------------------------

// Each dimension asked for is the lens's: the rim ray's length (from the CSV's
// coordinates, not its path column), the axis row's thickness, the last
// aperture radius; the given face ends on its rim and, with --step, the count
// is the least whose spacing keeps within the step.
TEST(DesignDimensions, TheLensHasTheDimensionsAskedFor) {
  struct Case {
    const char* name;
    std::string options;
    double rimRay, centre, apertureDiameter, radius, step;
  };
  const Case cases[] = {
      {"flat inner face, 2.56", "--side inner --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 1 --samples 11",
       1, NONE, NONE, 10, NONE},
      {"flat outer face, silicon", "--side outer --eps 11.7 --radius 10 --edge-distance 10 --edge-thickness 0.5 --step 0.3",
       0.5, NONE, NONE, 10, 0.3},
      {"flat inner face, foam", "--side inner --eps 1.1 --radius 10 --edge-distance 40 --center-thickness 30 --step 2.2",
       NONE, 30, NONE, 10, 2.2},
      {"flat inner face, foam, rim ray", "--side inner --eps 1.1 --radius 10 --edge-distance 40 --edge-thickness 1 --samples 50",
       1, NONE, NONE, 10, NONE},
      {"spherical outer face, aperture", "--side outer --eps 2.3 --aperture-diameter 22 --edge-distance 12 --surface sphere "
       "--center 0 --edge-thickness 1 --samples 21", 1, NONE, 22, 11, NONE},
      {"spherical inner face, silicon, aperture", "--side inner --eps 11.7 --aperture-diameter 24 --edge-distance 10 "
       "--surface sphere --center -20 --center-thickness 3 --step 0.7", NONE, 3, 24, NONE, 0.7},
      {"flat inner face, aperture", "--side inner --eps 4 --aperture-diameter 25 --edge-distance 15 --edge-thickness 0.5 "
       "--samples 101", 0.5, NONE, 25, NONE, NONE},
      {"flat outer face, alumina, centre", "--side outer --eps 9.8 --radius 10 --edge-distance 10 --center-thickness 2.5 "
       "--step 2.2", NONE, 2.5, NONE, 10, 2.2},
      {"concave inner face, rim ray 0", "--side inner --eps 3 --radius 8 --edge-distance 10 --surface sphere --center 5 "
       "--edge-thickness 0 --samples 9", 0, NONE, NONE, 8, NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const ProgramRun run = design(folder, c.options + " --csv lens.csv");
    ASSERT_EQ(run.status, 0) << run.out << run.errors;
    const auto rows = csvRows(folder, "lens.csv");
    ASSERT_GE(rows.size(), 2u);
    const bool inner = c.options.find("--side inner") != std::string::npos;
    const CsvRow &axis = rows.front(), &rim = rows.back();
    const double givenRim = inner ? rim[1] : rim[3];
    const double R = std::max(rim[1], rim[3]);
    if (!std::isnan(c.radius)) {
      EXPECT_EQ(givenRim, c.radius);
    }
    if (!std::isnan(c.rimRay)) {
      EXPECT_NEAR(std::hypot(rim[2] - rim[0], rim[3] - rim[1]), c.rimRay, 1e-9 * R);
    }
    if (!std::isnan(c.centre)) {
      EXPECT_NEAR(axis[2] - axis[0], c.centre, 1e-9 * R);
    }
    if (!std::isnan(c.apertureDiameter)) {
      EXPECT_NEAR(rim[3], c.apertureDiameter / 2, 1e-9 * R);
    }
    if (!std::isnan(c.step)) {
      EXPECT_EQ(rows.size(), static_cast<std::size_t>(std::ceil(givenRim / c.step)) + 1);
      for (std::size_t i = 1; i < rows.size(); ++i) {
        const double spacing = inner ? rows[i][1] - rows[i - 1][1] : rows[i][3] - rows[i - 1][3];
        EXPECT_LE(spacing, c.step * (1 + 1e-12)) << "row " << i + 1;
      }
    }
  }
}

// Aperture, focal distance, F/D and thicknesses against the CSV; the volume
// against Pappus on a finer CSV of the same lens; the largest incidence on a
// flat given face in closed form (atan(R/D) from the feed at the rim, 0 on a
// flat radiation-side face).
TEST(DesignDimensions, SummaryFiguresAgreeWithTheTable) {
  struct Case {
    std::string options;
    const char* flatFace;  // the flat given face's label, or nothing
    double incidenceDeg;
  };
  const Case cases[] = {
      {LENSES[0], "Largest incidence:", 45.0},
      {LENSES[1], nullptr, 0.0},
      {"--side outer --eps 9.8 --radius 10 --edge-distance 10 --center-thickness 2.5", "Largest incidence:", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TempFolder folder;
    const ProgramRun run = design(folder, c.options + " --samples 4001 --csv lens.csv");
    ASSERT_EQ(run.status, 0) << run.errors;
    const auto rows = csvRows(folder, "lens.csv");
    ASSERT_EQ(rows.size(), 4001u);
    const double aperture = 2 * rows.back()[3], focal = rows.front()[0];
    EXPECT_NEAR(figure(run.out, "Aperture diameter:"), aperture, 1e-6);
    EXPECT_NEAR(figure(run.out, "Focal distance:"), focal, 1e-6);
    EXPECT_NEAR(figure(run.out, "F/D:"), focal / aperture, 1e-6);
    EXPECT_NEAR(figure(run.out, "Centre thickness:"), rows.front()[2] - rows.front()[0], 1e-6);
    EXPECT_NEAR(figure(run.out, "Edge thickness along ray:"),
                std::hypot(rows.back()[2] - rows.back()[0], rows.back()[3] - rows.back()[1]), 1e-6);
    EXPECT_NEAR(figure(run.out, "Volume:"), lenstest::pappusVolume(rows), 2e-6 * lenstest::pappusVolume(rows));
    if (c.flatFace) {
      const std::string text = run.out.substr(run.out.find(c.flatFace));
      const bool inner = c.options.find("--side inner") != std::string::npos;
      double feedSide = 0, radiationSide = 0;
      ASSERT_EQ(std::sscanf(text.c_str(), "Largest incidence: %lf deg on the feed-side face, %lf", &feedSide,
                            &radiationSide), 2);
      EXPECT_NEAR(inner ? feedSide : radiationSide, c.incidenceDeg, 1e-3);
    }
  }
}

// Mass = volume x density, the volume in the unit's cubic centimetres.
TEST(DesignDimensions, MassIsVolumeTimesDensity) {
  struct Case {
    const char* unit;
    double centimetres, density;
  };
  const Case cases[] = {{"mm", 0.1, 2.2}, {"cm", 1.0, 1.05}, {"in", 2.54, 0.92}, {"m", 100.0, 2.33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    TempFolder folder;
    char options[64];
    std::snprintf(options, sizeof options, " --samples 101 --unit %s --density %g", c.unit, c.density);
    const ProgramRun run = design(folder, LENSES[0] + std::string(options));
    ASSERT_EQ(run.status, 0) << run.errors;
    const double volume = figure(run.out, "Volume:");
    EXPECT_NE(run.out.find(std::string("^3")), std::string::npos);
    const double expected = volume * c.centimetres * c.centimetres * c.centimetres * c.density;
    EXPECT_NEAR(figure(run.out, "Mass:"), expected, 1e-5 * expected) << run.out;
  }
}

// The STEP file read back by gmsh (which reads lengths into millimetres): one
// volume bounded by two surfaces of revolution (and the rim band), whose
// volume agrees with Pappus on the CSV and with the STL's, its bounding box as
// designed, CSV points of both faces on the profiles revolved (points between
// the profile's own, as the CSV samples the radius differently).
TEST(DesignDimensions, StepSolidReadBackByGmsh) {
  if (!pythonHas("gmsh")) GTEST_SKIP() << "python3-gmsh is not installed";
  struct Case {
    const char* lens;
    const char* unit;  // "" for none: millimetres
    double millimetres;
    bool fromVertex;
  };
  const Case cases[] = {{LENSES[0], "", 1.0, false}, {LENSES[1], "cm", 10.0, true}, {LENSES[0], "in", 25.4, true}};
  const char* script = R"(import gmsh, sys
gmsh.initialize(); gmsh.option.setNumber("General.Terminal", 0)
gmsh.model.occ.importShapes(sys.argv[1]); gmsh.model.occ.synchronize()
volumes = gmsh.model.getEntities(3)
print("volumes", len(volumes))
print("volume", sum(gmsh.model.occ.getMass(3, t) for _, t in volumes))
print("box", *gmsh.model.getBoundingBox(-1, -1))
print("revolved", sum(gmsh.model.getType(d, t) == "Surface of Revolution" for d, t in gmsh.model.getEntities(2)))
profiles = [t for d, t in gmsh.model.getEntities(1) if gmsh.model.getType(d, t) == "BSpline"]
print("profiles", len(profiles))
far = 0.0
for line in open(sys.argv[2]):
  p = [float(v) for v in line.split()]
  far = max(far, min(sum((a - b) ** 2 for a, b in zip(gmsh.model.getClosestPoint(1, t, p)[0], p)) ** 0.5 for t in profiles))
print("farthest", far)
)";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lens) + " " + c.unit);
    TempFolder folder;
    folder.file("read.py", script);
    const std::string unit = *c.unit ? std::string(" --unit ") + c.unit : "";
    const ProgramRun run = design(folder, std::string(c.lens) + unit + (c.fromVertex ? " --origin vertex" : "") +
                                       " --samples 2001 --csv lens.csv --step-file lens.step --stl lens.stl --segments 720");
    if (run.status == 64 && run.errors.find("cannot write STEP") != std::string::npos) {
      GTEST_SKIP() << "this build has no STEP: " << run.errors;
    }
    ASSERT_EQ(run.status, 0) << run.errors;
    if (!*c.unit) {
      EXPECT_NE(run.out.find("millimetres (no --unit given)"), std::string::npos);
    }
    const auto rows = csvRows(folder, "lens.csv");
    const double shift = c.fromVertex ? -rows.front()[0] : 0.0, mm = c.millimetres;
    // Every 67th CSV point of each face in the profiles' plane, in millimetres.
    std::string points;
    char point[96];
    for (std::size_t i = 0; i < rows.size(); i += 67) {
      for (int face = 0; face < 2; ++face) {
        std::snprintf(point, sizeof point, "%.17g 0 %.17g\n", rows[i][2 * face + 1] * mm,
                      (rows[i][2 * face] + shift) * mm);
        points += point;
      }
    }
    folder.file("points.txt", points);
    const ProgramRun read = python(folder, {"read.py", "lens.step", "points.txt"});
    ASSERT_EQ(read.status, 0) << read.errors;
    auto values = report(read.out);
    EXPECT_EQ(values["volumes"], std::vector<double>{1});
    EXPECT_EQ(values["revolved"], std::vector<double>{2});
    EXPECT_EQ(values["profiles"], std::vector<double>{2});
    const double pappus = lenstest::pappusVolume(rows) * mm * mm * mm;
    EXPECT_NEAR(values["volume"].at(0), pappus, 1e-3 * pappus);
    const double stl = stlVolume(readFile(folder.name("lens.stl")));  // the STL is in millimetres
    EXPECT_NEAR(values["volume"].at(0), stl, 1e-3 * stl);
    double zLow = 1e300, zHigh = -1e300, rHigh = 0;
    for (const auto& row : rows) {
      zLow = std::min({zLow, row[0], row[2]});
      zHigh = std::max({zHigh, row[0], row[2]});
      rHigh = std::max({rHigh, row[1], row[3]});
    }
    const std::vector<double> box = values["box"];
    const std::vector<double> designed = {-rHigh * mm, -rHigh * mm, (zLow + shift) * mm,
                                          rHigh * mm,  rHigh * mm,  (zHigh + shift) * mm};
    ASSERT_EQ(box.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(box[k], designed[k], 1e-6 * rHigh * mm) << "box " << k;
    EXPECT_LT(values["farthest"].at(0), 1e-6 * rHigh * mm);
  }
}

// The DXF read back by ezdxf: one closed outline in the unit named, whose
// shoelace area and centroid are the CSV section's, every CSV point within
// 1e-6 of the radius of it, starting at 0 with --origin vertex.
TEST(DesignDimensions, DxfSectionReadBackByEzdxf) {
  if (!pythonHas("ezdxf")) GTEST_SKIP() << "python3-ezdxf is not installed";
  struct Case {
    const char* lens;
    const char* unit;
    int insunits;
    bool fromVertex;
  };
  const Case cases[] = {{LENSES[0], "", 4, false}, {LENSES[1], "in", 1, true}, {LENSES[0], "m", 6, false}};
  const char* script = R"(import ezdxf, sys
doc = ezdxf.readfile(sys.argv[1])
print("insunits", doc.header.get("$INSUNITS", -1))
entities = list(doc.modelspace())
print("entities", len(entities))
print("closed", int(entities[0].is_closed))
for x, y, *rest in entities[0].points():
  print("v", x, y)
)";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lens) + " " + c.unit);
    TempFolder folder;
    folder.file("read.py", script);
    const std::string unit = *c.unit ? std::string(" --unit ") + c.unit : "";
    const ProgramRun run = design(folder, std::string(c.lens) + unit + (c.fromVertex ? " --origin vertex" : "") +
                                       " --samples 4001 --csv lens.csv --dxf lens.dxf");
    ASSERT_EQ(run.status, 0) << run.errors;
    const ProgramRun read = python(folder, {"read.py", "lens.dxf"});
    ASSERT_EQ(read.status, 0) << read.errors;
    auto values = report(read.out);
    EXPECT_EQ(values["insunits"], std::vector<double>{double(c.insunits)});
    EXPECT_EQ(values["entities"], std::vector<double>{1});
    EXPECT_EQ(values["closed"], std::vector<double>{1});
    const auto& v = values["v"];
    std::vector<lenstest::Point2> outline;
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) outline.push_back({v[i], v[i + 1]});
    ASSERT_GT(outline.size(), 4u);

    const auto rows = csvRows(folder, "lens.csv");
    const double shift = c.fromVertex ? -rows.front()[0] : 0.0;
    auto section = sectionLoop(rows);
    for (auto& p : section) p.z += shift;
    const Moments expected = momentsOf(section), got = momentsOf(outline);
    const double R = std::max(rows.back()[1], rows.back()[3]);
    EXPECT_NEAR(got.area, expected.area, 1e-6 * expected.area);
    EXPECT_NEAR(got.z, expected.z, 1e-6 * R);
    EXPECT_NEAR(got.r, expected.r, 1e-6 * R);
    if (c.fromVertex) {
      EXPECT_EQ(outline.front().z, 0.0);
    }
    double farthest = 0;
    for (std::size_t k = 0; k < section.size(); k += 3) {
      const auto& p = section[k];
      double nearest = 1e300;
      for (std::size_t i = 0; i < outline.size(); ++i) {
        nearest = std::min(nearest, distanceToSegment(p, outline[i], outline[(i + 1) % outline.size()]));
      }
      farthest = std::max(farthest, nearest);
    }
    EXPECT_LT(farthest, 1e-6 * R);
  }
}

// The STL from the vertex: its lowest z is 0, its highest the lens's length.
TEST(DesignDimensions, StlFromTheVertex) {
  TempFolder folder;
  const ProgramRun run = design(folder, std::string(LENSES[0]) + " --samples 101 --csv lens.csv --stl lens.stl --origin vertex");
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto rows = csvRows(folder, "lens.csv");
  const std::string stl = readFile(folder.name("lens.stl"));
  float low = 1e30f, high = -1e30f;
  for (std::size_t at = 84; at + 50 <= stl.size(); at += 50) {
    for (int corner = 0; corner < 3; ++corner) {
      float z = 0;
      std::memcpy(&z, stl.data() + at + 12 + 12 * corner + 8, 4);
      low = std::min(low, z);
      high = std::max(high, z);
    }
  }
  EXPECT_EQ(low, 0.0f);
  EXPECT_NEAR(high, rows.front()[2] - rows.front()[0], 1e-5);
}

}  // namespace

namespace {

// The program copied beside a stand-in helper: whatever the helper does
// wrong, no STEP file, status 70 and its complaint; no helper at all, the
// option refused.
TEST(DesignDimensions, StepHelperFailuresWriteNothing) {
  struct Case {
    const char* helper;  // shell script, or nothing for no helper
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"cat > /dev/null; printf '\\n\\nno solid\\n' >&2; exit 3", 70, "lensdesign: internal error: no solid\n"},
      {"exit 0", 70, "lensdesign: internal error: the STEP helper did not take the solid or wrote no file\n"},
      {"kill -9 $$", 70, "lensdesign: internal error: the STEP helper was stopped by signal 9\n"},
      {nullptr, 64, "lensdesign: --step-file: this build"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.helper ? c.helper : "no helper");
    TempFolder folder;
    std::filesystem::copy_file(LENS_PROGRAM, folder.name("lensdesign"));
    if (c.helper) {
      folder.file("lensdesign-step", std::string("#!/bin/sh\n") + c.helper + "\n");
      std::filesystem::permissions(folder.name("lensdesign-step"), std::filesystem::perms::owner_all);
    }
    const ProgramRun run = lenstest::runCommandIn(folder, "./lensdesign design " + std::string(LENSES[0]) +
                                                              " --samples 2001 --step-file lens.step --csv lens.csv");
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.errors.substr(0, std::strlen(c.message)), c.message);
    EXPECT_FALSE(std::filesystem::exists(folder.name("lens.step")));
    EXPECT_FALSE(std::filesystem::exists(folder.name("lens.csv")));
  }
}

}  // namespace
