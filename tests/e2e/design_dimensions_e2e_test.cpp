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
#include <numbers>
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

// The STEP's product, material and faces: the part named (--name, else the
// file's stem) as gmsh reads it, the material's name and density and the
// faces' names in the file; a rim band thinner than OpenCASCADE's confusion
// distance closed up, so the STEP is written with the other files. The volume
// gmsh finds is the program's (its JSON) within 1e-6.
TEST(DesignDimensions, StepProductNamedWithItsMaterialAndFaces) {
  if (!pythonHas("gmsh")) GTEST_SKIP() << "python3-gmsh is not installed";
  struct Case {
    const char* what;
    std::vector<std::string> options;
    const char* file;
    std::string product;
    std::vector<std::string> inFile, notInFile;
  };
  const std::vector<std::string> lens = {"--side", "inner", "--eps", "2.56", "--radius", "10", "--edge-distance", "10"};
  const Case cases[] = {
      {"name, material and density",
       {"--edge-thickness", "1", "--unit", "mm", "--name", "Lens A-1", "--material", "PTFE (virgin)", "--density", "2.2"},
       "lens.step",
       "Lens A-1",
       {"DESCRIPTIVE_REPRESENTATION_ITEM('PTFE (virgin)'", "POSITIVE_RATIO_MEASURE(2.2)",
        "ADVANCED_FACE('feed face'", "ADVANCED_FACE('radiation face'", "ADVANCED_FACE('rim'"},
       {}},
      {"the file's stem, no material", {"--edge-thickness", "1"}, "part-7.step", "part-7",
       {"ADVANCED_FACE('rim'"}, {"DESCRIPTIVE_REPRESENTATION_ITEM", "POSITIVE_RATIO_MEASURE"}},
      {"a rim band of 1e-8", {"--edge-thickness", "1e-8", "--tolerance", "1e-9", "--material", "Rexolite"},
       "lens.step", "lens", {"ADVANCED_FACE('feed face'", "DESCRIPTIVE_REPRESENTATION_ITEM('Rexolite'"},
       {"ADVANCED_FACE('rim'"}},
      {"a rim band of 1e-8 within the default tolerance", {"--edge-thickness", "1e-8"}, "lens.step", "lens",
       {"ADVANCED_FACE('radiation face'"}, {"ADVANCED_FACE('rim'"}},
  };
  const char* script = R"(import gmsh, sys
gmsh.initialize(); gmsh.option.setNumber("General.Terminal", 0)
gmsh.model.occ.importShapes(sys.argv[1]); gmsh.model.occ.synchronize()
volumes = gmsh.model.getEntities(3)
print("volumes", len(volumes))
print("volume", sum(gmsh.model.occ.getMass(3, t) for _, t in volumes))
for d, t in volumes: print("name", gmsh.model.getEntityName(d, t))
)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    folder.file("read.py", script);
    std::vector<std::string> arguments = {"design"};
    arguments.insert(arguments.end(), lens.begin(), lens.end());
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    for (const char* more : {"--samples", "101", "--csv", "lens.csv", "--json", "lens.json", "--step-file"}) {
      arguments.push_back(more);
    }
    arguments.push_back(c.file);
    const ProgramRun run = lenstest::runWithArguments(folder, arguments);
    if (run.status == 64 && run.errors.find("cannot write STEP") != std::string::npos) {
      GTEST_SKIP() << "this build has no STEP: " << run.errors;
    }
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_FALSE(readFile(folder.name("lens.csv")).empty());
    const ProgramRun read = python(folder, {"read.py", c.file});
    ASSERT_EQ(read.status, 0) << read.errors;
    auto values = report(read.out);
    EXPECT_EQ(values["volumes"], std::vector<double>{1});
    EXPECT_NE(read.out.find("name Shapes/" + c.product + "\n"), std::string::npos) << read.out;
    const std::string json = readFile(folder.name("lens.json"));
    const double volume = std::strtod(json.c_str() + json.find("\"volume\": ") + 10, nullptr);
    EXPECT_NEAR(values["volume"].at(0), volume, 1e-6 * volume);
    const std::string step = readFile(folder.name(c.file));
    EXPECT_NE(step.find("PRODUCT('" + c.product + "'"), std::string::npos);
    for (const auto& text : c.inFile) EXPECT_NE(step.find(text), std::string::npos) << text;
    for (const auto& text : c.notInFile) EXPECT_EQ(step.find(text), std::string::npos) << text;
  }
}

// The DXF read back by ezdxf: audited without an error or a fix, release
// 2000 with the unit in its header; the finishing contour on its layer (a
// LINE, ARC or SPLINE a face, a LINE the rim band unless it closed up) as one
// open chain from the axis to the axis; the centre line on its layer, in
// linetype CENTER, from before the part to beyond it. The contour revolved
// (pi times the integral of r^2 dz, by Gauss on each entity as ezdxf reads
// it) gives the program's volume: within the tolerance times the faces' area,
// and within 1e-6 of it at a fine tolerance; every CSV point lies within the
// tolerance of the contour (as points ezdxf evaluates, far closer than that).
TEST(DesignDimensions, DxfContourReadBackByEzdxf) {
  if (!pythonHas("ezdxf")) GTEST_SKIP() << "python3-ezdxf is not installed";
  struct Case {
    std::string options;
    int insunits;
    double tolerance;  // NONE: the default, 1e-4 of the aperture diameter
    const char* entities;
  };
  const char* SPLINE_AND_LINES = "LINE@AXIS=1 LINE@CONTOUR=2 SPLINE@CONTOUR=1";
  const Case cases[] = {
      {LENSES[0], 4, NONE, SPLINE_AND_LINES},
      {LENSES[0] + std::string(" --unit m --tolerance 1e-6"), 6, 1e-6, SPLINE_AND_LINES},
      {LENSES[1] + std::string(" --unit in --origin vertex --tolerance 1e-6"), 1, 1e-6,
       "ARC@CONTOUR=1 LINE@AXIS=1 LINE@CONTOUR=1 SPLINE@CONTOUR=1"},
      {"--side inner --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 1e-8 --unit cm", 5, NONE,
       "LINE@AXIS=1 LINE@CONTOUR=1 SPLINE@CONTOUR=1"},
      // The annulus, the flange's three sides and the cylinder: a LINE each.
      {LENSES[0] + std::string(" --rim cylinder --flange 2,0.3"), 4, NONE,
       "LINE@AXIS=1 LINE@CONTOUR=6 SPLINE@CONTOUR=1"},
  };
  const char* script = R"PY(import ezdxf, math, sys
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("audit", len(auditor.errors), len(auditor.fixes))
print("version", doc.dxfversion[2:])
print("insunits", doc.header.get("$INSUNITS", -1))
gauss = [(-0.9061798459386640, 0.2369268850561891), (-0.5384693101056831, 0.4786286704993665),
         (0.0, 0.5688888888888889), (0.5384693101056831, 0.4786286704993665), (0.9061798459386640, 0.2369268850561891)]
def integral(f, a, b, pieces):
    # pi * integral of r^2 dz along a path given by f(t) -> (z, r, dz/dt)
    total, h = 0.0, (b - a) / pieces
    for k in range(pieces):
        m = a + (k + 0.5) * h
        for x, w in gauss:
            z, r, dz = f(m + 0.5 * h * x)
            total += w * 0.5 * h * r * r * dz
    return math.pi * total
pieces, counts, axis = [], {}, []
for e in doc.modelspace():
    kind = e.dxftype()
    counts[kind + "@" + e.dxf.layer] = counts.get(kind + "@" + e.dxf.layer, 0) + 1
    if e.dxf.layer == "AXIS":
        axis = [e.dxf.start, e.dxf.end, doc.layers.get("AXIS").dxf.linetype]
        continue
    if kind == "LINE":
        s, t = e.dxf.start, e.dxf.end
        f = lambda u, s=s, t=t: (s.x + u * (t.x - s.x), s.y + u * (t.y - s.y), t.x - s.x)
        pieces.append((s, t, integral(f, 0.0, 1.0, 1)))
    elif kind == "ARC":
        c, R = e.dxf.center, e.dxf.radius
        a, b = math.radians(e.dxf.start_angle), math.radians(e.dxf.end_angle)
        f = lambda u: (c.x + R * math.cos(u), c.y + R * math.sin(u), -R * math.sin(u))
        pieces.append((e.start_point, e.end_point, integral(f, a, b, 64)))
    elif kind == "SPLINE":
        curve = e.construction_tool()
        def f(u, curve=curve):
            p, d = curve.derivative(u, 1)
            return p.x, p.y, d.x
        knots = sorted(set(curve.knots()))
        v = sum(integral(f, knots[i], knots[i + 1], 1) for i in range(len(knots) - 1))
        pieces.append((curve.point(knots[0]), curve.point(knots[-1]), v))
print("counts", " ".join(k + "=" + str(v) for k, v in sorted(counts.items())))
# Chain the contour from an end on the axis; the axis closes it.
start = min((p for s, t, _ in pieces for p in (s, t)), key=lambda p: (abs(p.y), p.x))
at, volume, gap, left = start, 0.0, 0.0, list(pieces)
while left:
    best = min(left, key=lambda q: min((q[0] - at).magnitude, (q[1] - at).magnitude))
    left.remove(best)
    s, t, v = best
    forward = (s - at).magnitude <= (t - at).magnitude
    gap = max(gap, (s - at).magnitude if forward else (t - at).magnitude)
    volume += v if forward else -v
    at = t if forward else s
print("gap", gap)
print("ends", start.x, start.y, at.x, at.y)
print("volume", abs(volume))
print("axis", axis[0].x, axis[0].y, axis[1].x, axis[1].y)
print("linetype", axis[2])
for e in doc.modelspace().query('*[layer=="CONTOUR"]'):
    if e.dxftype() == "LINE":
        line = [e.dxf.start, e.dxf.end]
    elif e.dxftype() == "ARC":
        c, R = e.dxf.center, e.dxf.radius
        a, b = math.radians(e.dxf.start_angle), math.radians(e.dxf.end_angle)
        line = [c + ezdxf.math.Vec3(math.cos(t), math.sin(t)) * R for t in (a + (b - a) * k / 4000 for k in range(4001))]
    else:
        curve = e.construction_tool()
        knots = sorted(set(curve.knots()))
        line = [curve.point(u + (v - u) * k / 512) for u, v in zip(knots, knots[1:]) for k in range(512)]
        line.append(curve.point(knots[-1]))
    for a, b in zip(line, line[1:]):
        print("s", a.x, a.y, b.x, b.y)
)PY";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TempFolder folder;
    folder.file("read.py", script);
    const ProgramRun run = design(folder, c.options + " --samples 4001 --csv lens.csv --json lens.json --dxf lens.dxf");
    ASSERT_EQ(run.status, 0) << run.errors;
    const auto rows = csvRows(folder, "lens.csv");
    const double tolerance = std::isnan(c.tolerance) ? 1e-4 * 2 * rows.back()[3] : c.tolerance;
    const ProgramRun read = python(folder, {"read.py", "lens.dxf"});
    ASSERT_EQ(read.status, 0) << read.errors;
    auto values = report(read.out);
    EXPECT_EQ(values["audit"], (std::vector<double>{0, 0})) << read.out;
    EXPECT_EQ(values["version"], std::vector<double>{1015});
    EXPECT_EQ(values["insunits"], std::vector<double>{double(c.insunits)});
    EXPECT_NE(read.out.find(std::string("counts ") + c.entities + "\n"), std::string::npos) << read.out;
    EXPECT_NE(read.out.find("linetype CENTER\n"), std::string::npos) << read.out;
    const double R = std::max(rows.back()[1], rows.back()[3]);
    EXPECT_LT(values["gap"].at(0), 1e-12 * R) << "the contour is one chain";

    // From the axis to the axis, the ends the faces' vertices.
    const bool fromVertex = c.options.find("--origin vertex") != std::string::npos;
    const double shift = fromVertex ? -rows.front()[0] : 0.0;
    const auto& ends = values["ends"];
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_NEAR(ends[0], rows.front()[0] + shift, 1e-12 * R);
    EXPECT_NEAR(ends[2], rows.front()[2] + shift, 1e-12 * R);
    EXPECT_EQ(ends[1], 0.0);
    EXPECT_EQ(ends[3], 0.0);
    if (fromVertex) {
      EXPECT_EQ(ends[0], 0.0);
    }
    const auto& axis = values["axis"];
    ASSERT_EQ(axis.size(), 4u);
    EXPECT_LT(axis[0], ends[0]);
    EXPECT_GT(axis[2], ends[2]);
    EXPECT_EQ(axis[1], 0.0);
    EXPECT_EQ(axis[3], 0.0);

    // The faces' area, for the volume a deviation of the tolerance can make.
    double area = 0.0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      for (int face = 0; face < 2; ++face) {
        const double *a = &rows[i - 1][2 * face], *b = &rows[i][2 * face];
        area += std::numbers::pi * (a[1] + b[1]) * std::hypot(b[0] - a[0], b[1] - a[1]);
      }
    }
    // The part's volume where it has more than the lens.
    const std::string json = readFile(folder.name("lens.json"));
    const bool part = json.find("\"part_volume\": ") != std::string::npos;
    const std::string key = part ? "\"part_volume\": " : "\"volume\": ";
    const auto at = json.find(key);
    ASSERT_NE(at, std::string::npos);
    const double volume = std::strtod(json.c_str() + at + key.size(), nullptr);
    EXPECT_NEAR(values["volume"].at(0), volume, tolerance * area);
    EXPECT_NEAR(values["volume"].at(0), volume, 1e-6 * volume);

    // Every seventh CSV point of both faces near the contour.
    const auto& s = values["s"];
    double farthest = 0.0;
    for (std::size_t k = 0; k < rows.size(); k += 7) {
      for (int face = 0; face < 2; ++face) {
        const lenstest::Point2 p{rows[k][2 * face] + shift, rows[k][2 * face + 1]};
        double nearest = 1e300;
        for (std::size_t i = 0; i + 3 < s.size(); i += 4) {
          nearest = std::min(nearest, distanceToSegment(p, {s[i], s[i + 1]}, {s[i + 2], s[i + 3]}));
        }
        farthest = std::max(farthest, nearest);
      }
    }
    EXPECT_LT(farthest, tolerance);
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
// wrong, no STEP file, status 70 and its complaint, the other files written;
// no helper at all, the option refused and nothing written.
TEST(DesignDimensions, StepHelperFailuresCostOnlyTheStep) {
  const std::string notWritten = "; the STEP file was not written, the other files were\n";
  struct Case {
    const char* helper;  // shell script, or nothing for no helper
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"cat > /dev/null; printf '\\n\\nno solid\\n' >&2; exit 3", 70, "lensdesign: internal error: no solid" + notWritten},
      {"exit 0", 70,
       "lensdesign: internal error: the STEP helper did not take the solid or wrote no file" + notWritten},
      {"kill -9 $$", 70, "lensdesign: internal error: the STEP helper was stopped by signal 9" + notWritten},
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
    EXPECT_EQ(run.errors.substr(0, c.message.size()), c.message);
    EXPECT_FALSE(std::filesystem::exists(folder.name("lens.step")));
    EXPECT_EQ(std::filesystem::exists(folder.name("lens.csv")), c.status == 70);
  }
}

}  // namespace
