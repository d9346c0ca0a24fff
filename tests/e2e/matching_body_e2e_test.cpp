// The matching layer as material through the built program: the STEP read
// back by gmsh as the lens and the layer (the layer's volume against the
// test's own offset of the CSV's face), the DXF's second contour read by
// ezdxf, the 3MF's two objects, the grooved STL's volume against the test's
// own sum of the ridges' rings, and the refusals of bad options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <numbers>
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

constexpr double PI = std::numbers::pi;
// A lens of 41 mm at 30 GHz: a quarter wave in the layer is about 2 mm.
const std::string LENS =
    "design --side inner --eps 2.56 --radius 20 --edge-distance 30 --edge-thickness 2 --frequency 30 --unit mm "
    "--aperture 30,-10 ";

ProgramRun python(const TempFolder& folder, const std::vector<std::string>& arguments) {
  return lenstest::runProgram(folder, lenstest::Invocation{.arguments = arguments, .program = "/usr/bin/python3"});
}

bool pythonHas(const std::string& module) {
  const TempFolder folder;
  return python(folder, {"-c", "import " + module}).status == 0;
}

std::vector<CsvRow> csvRows(const TempFolder& folder, const std::string& name) {
  std::string header;
  return lenstest::readCsv(readFile(folder.name(name)), header);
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

// The number after a JSON key's colon (the first occurrence).
double jsonNumber(const std::string& json, const std::string& key) {
  const auto at = json.find("\"" + key + "\":");
  if (at == std::string::npos) return std::nan("");
  return std::strtod(json.c_str() + at + key.size() + 3, nullptr);
}

// The divergence theorem over the facets of a binary STL.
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

// The layer on the radiation-side face by the test's own offset: each CSV
// point of the face moved by t along the normal of the chord through its
// neighbours, away from the feed; the section between them swept about the
// axis (the shoelace area times its centroid's circle).
double ownOuterLayerVolume(const std::vector<CsvRow>& rows, double t) {
  std::vector<std::pair<double, double>> loop;  // (z, r)
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CsvRow& a = rows[i == 0 ? 0 : i - 1];
    const CsvRow& b = rows[i + 1 < rows.size() ? i + 1 : i];
    const double dz = i == 0 ? 0.0 : b[2] - a[2], dr = b[3] - a[3], length = std::hypot(dz, dr);
    loop.emplace_back(rows[i][2] + t * dr / length, rows[i][3] - t * dz / length);
  }
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) loop.emplace_back((*row)[2], (*row)[3]);
  double sum = 0.0;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const auto& [za, ra] = loop[i];
    const auto& [zb, rb] = loop[(i + 1) % loop.size()];
    sum += (za * rb - zb * ra) * (ra + rb);
  }
  return 2.0 * PI * std::fabs(sum) / 6.0;
}

bool noStep(const ProgramRun& run) { return run.status == 64 && run.errors.find("STEP") != std::string::npos; }

TEST(MatchingBody, StepHoldsLensAndLayerAsTwoSolids) {
  if (!pythonHas("gmsh")) GTEST_SKIP() << "python3-gmsh is not installed";
  TempFolder folder;
  folder.file("read.py", R"(import gmsh, sys
gmsh.initialize(); gmsh.option.setNumber("General.Terminal", 0)
gmsh.model.occ.importShapes(sys.argv[1]); gmsh.model.occ.synchronize()
print("volumes", *sorted(gmsh.model.occ.getMass(3, t) for _, t in gmsh.model.getEntities(3)))
)");
  const ProgramRun plain = lenstest::runArguments(folder, LENS + "--samples 2001 --step-file lens.step");
  if (noStep(plain)) GTEST_SKIP() << "this build has no STEP: " << plain.errors;
  ASSERT_EQ(plain.status, 0) << plain.errors;
  const ProgramRun run = lenstest::runArguments(
      folder, LENS + "--samples 2001 --matching outer --csv lens.csv --json lens.json --step-file layered.step");
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto lens = report(python(folder, {"read.py", "lens.step"}).out)["volumes"];
  const auto both = report(python(folder, {"read.py", "layered.step"}).out)["volumes"];
  ASSERT_EQ(lens.size(), 1u);
  ASSERT_EQ(both.size(), 2u);
  const std::string json = readFile(folder.name("lens.json"));
  const auto body = json.find("\"matching_body\"");
  ASSERT_NE(body, std::string::npos) << json;
  const std::string tail = json.substr(body);
  const double thickness = jsonNumber(tail, "thickness"), volume = jsonNumber(tail, "volume");
  EXPECT_NEAR(thickness, 299.792458 / 30.0 / (4.0 * std::pow(2.56, 0.25)), 1e-12);
  const double own = ownOuterLayerVolume(csvRows(folder, "lens.csv"), thickness);
  EXPECT_NEAR(volume, own, 1e-4 * own);
  // The smaller solid is the layer (about a third of the lens), the larger the lens as without it.
  EXPECT_NEAR(both[0], own, 1e-4 * own);
  EXPECT_NEAR(both[1], lens[0], 1e-9 * lens[0]);
  EXPECT_NE(readFile(folder.name("layered.step")).find("PRODUCT('layer'"), std::string::npos);

  // With a flange too: the part (lens, band and flange) and the layer, two solids.
  const ProgramRun flanged = lenstest::runArguments(
      folder, LENS + "--samples 2001 --matching outer --flange 3,1 --json flanged.json --step-file flanged.step");
  ASSERT_EQ(flanged.status, 0) << flanged.errors;
  const auto parts = report(python(folder, {"read.py", "flanged.step"}).out)["volumes"];
  ASSERT_EQ(parts.size(), 2u);
  const double partVolume = jsonNumber(readFile(folder.name("flanged.json")), "part_volume");
  EXPECT_NEAR(parts[0], own, 1e-4 * own);
  EXPECT_NEAR(parts[1], partVolume, 1e-6 * partVolume);
  EXPECT_GT(partVolume, lens[0] + 0.9 * std::numbers::pi * (23.7 * 23.7 - 20.7 * 20.7));  // the ring's own share
}

TEST(MatchingBody, DxfHasTheLayersContour) {
  if (!pythonHas("ezdxf")) GTEST_SKIP() << "python3-ezdxf is not installed";
  TempFolder folder;
  folder.file("read.py", R"(import ezdxf, sys
doc = ezdxf.readfile(sys.argv[1])
print("layer", int("MATCHING" in doc.layers))
lines = [e for e in doc.modelspace() if e.dxf.layer == "MATCHING"]
print("lines", len(lines), int(all(e.dxftype() == "LINE" for e in lines)))
print("ends", lines[0].dxf.start.y, lines[-1].dxf.end.y)
print("joined", int(all((a.dxf.end - b.dxf.start).magnitude < 1e-12 for a, b in zip(lines, lines[1:]))))
print("contour", sum(e.dxf.layer == "CONTOUR" for e in doc.modelspace()))
)");
  const struct {
    const char* options;
    double contour;  // the lens's own entities, as without the layer
  } cases[] = {{"--matching inner", 3}, {"--matching both", 3}, {"--matching outer --matching-form grooves", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const ProgramRun run = lenstest::runArguments(folder, LENS + c.options + " --dxf lens.dxf");
    ASSERT_EQ(run.status, 0) << run.errors;
    const ProgramRun read = python(folder, {"read.py", "lens.dxf"});
    ASSERT_EQ(read.status, 0) << read.errors;
    auto values = report(read.out);
    EXPECT_EQ(values["layer"], std::vector<double>{1});
    ASSERT_EQ(values["lines"].size(), 2u);
    EXPECT_GT(values["lines"][0], 10);
    EXPECT_EQ(values["lines"][1], 1);
    EXPECT_EQ(values["ends"].at(0), 0.0);  // each contour from the axis
    EXPECT_EQ(values["contour"], std::vector<double>{c.contour});
  }
}

TEST(MatchingBody, ThreeMfHasTheLayerAsSecondObject) {
  TempFolder folder;
  const ProgramRun run = lenstest::runArguments(folder, LENS + "--matching inner --3mf lens.3mf");
  if (run.status == 64 && run.errors.find("3MF") != std::string::npos) GTEST_SKIP() << run.errors;
  ASSERT_EQ(run.status, 0) << run.errors;
  folder.file("read.py", R"(import zipfile, sys, re
model = zipfile.ZipFile(sys.argv[1]).read("3D/3dmodel.model").decode()
print("objects", len(re.findall(r"<object ", model)))
print("layer", int('name="layer"' in model), int('name="matching layer"' in model))
)");
  const ProgramRun read = python(folder, {"read.py", "lens.3mf"});
  ASSERT_EQ(read.status, 0) << read.errors;
  auto values = report(read.out);
  EXPECT_EQ(values["objects"], std::vector<double>{2});
  EXPECT_EQ(values["layer"], (std::vector<double>{1, 1}));
}

// The grooved lens's STL less the plain lens's is the ridges: the test's own
// rings pi d (b^2 - a^2) from the axis in steps of the period, each ridge
// the ridge width wide, cut at the rim; both meshes K-gons, which hold
// K sin(2 pi / K) / (2 pi) of the solid of revolution, and each mesh's
// chords within the tolerance t of its faces, so within t 2 pi rim^2 of its
// volume (a ridge near the rim left out would cost about five times that).
TEST(MatchingBody, GroovedStlAddsTheRidgesRings) {
  TempFolder folder;
  const double tolerance = 0.002;
  const std::string mesh = "--samples 101 --segments 720 --tolerance 0.002 ";
  const ProgramRun plain = lenstest::runArguments(folder, LENS + mesh + "--stl plain.stl --csv lens.csv");
  ASSERT_EQ(plain.status, 0) << plain.errors;
  const ProgramRun grooved = lenstest::runArguments(
      folder, LENS + mesh + "--matching outer --matching-form grooves --stl grooved.stl --json lens.json");
  ASSERT_EQ(grooved.status, 0) << grooved.errors;
  EXPECT_NE(grooved.out.find("Matching grooves:"), std::string::npos) << grooved.out;
  const std::string json = readFile(folder.name("lens.json"));
  const double period = jsonNumber(json, "groove_period"), ridge = jsonNumber(json, "ridge_width"),
               depth = jsonNumber(json, "groove_depth");
  // The layout's own figures: the effective medium of sqrt(2.56), a quarter wave deep.
  const double fill = ridge / period, wavelength = 299.792458 / 30.0;
  EXPECT_NEAR(fill * 2.56 + (1 - fill), 1.6, 1e-12);
  EXPECT_NEAR(depth, wavelength / (4.0 * std::sqrt(1.6)), 1e-12);
  EXPECT_LT(period, wavelength / 10.0);
  const double rim = csvRows(folder, "lens.csv").back()[3];
  double rings = 0.0;
  for (double a = 0.0; a < rim; a += period) {
    const double b = std::min(a + ridge, rim);
    rings += PI * depth * (b * b - a * a);
  }
  const double K = 720, polygon = K * std::sin(2 * PI / K) / (2 * PI);
  const double added = stlVolume(readFile(folder.name("grooved.stl"))) - stlVolume(readFile(folder.name("plain.stl")));
  EXPECT_NEAR(added, polygon * rings, 2.0 * tolerance * 2.0 * PI * rim * rim);
}

TEST(MatchingBody, BadOptionsRefusedWithoutWriting) {
  const std::string noFrequency =
      "design --side inner --eps 2.56 --radius 20 --edge-distance 30 --edge-thickness 2 --aperture 30,-10 ";
  const struct {
    std::string arguments;
    const char* message;
  } cases[] = {
      {noFrequency + "--matching inner --matching-form grooves", "--matching-form grooves requires --frequency and --unit"},
      {LENS + "--matching-form layer", "--matching-form requires --matching"},
      {LENS + "--layer-density 1.1", "--layer-density requires --matching"},
      {LENS + "--matching inner --matching-form grooves --layer-density 1.1", "--layer-density: applies to"},
      {LENS + "--matching inner --matching-form grooves --tolerance 0.1", "--tolerance: a tolerance of at most"},
      {LENS + "--matching inner --matching-form ridges", "--matching-form"},
      {LENS + "--matching inner --layer-density 0", "--layer-density"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    TempFolder folder;
    const ProgramRun run = lenstest::runArguments(folder, c.arguments + " --stl lens.stl");
    EXPECT_EQ(run.status, 64);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(folder.name("lens.stl")));
  }
}

// The layer's mass: the layer's own density, else the lens's; none without either.
TEST(MatchingBody, LayerMassFromItsDensity) {
  const struct {
    const char* options;
    double density;  // 0: no mass line
  } cases[] = {{"--density 2.2", 2.2}, {"--density 2.2 --layer-density 1.1", 1.1}, {"", 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    TempFolder folder;
    const ProgramRun run = lenstest::runArguments(folder, LENS + "--matching outer " + c.options);
    ASSERT_EQ(run.status, 0) << run.errors;
    const auto at = run.out.find("volume ", run.out.find("Matching layer body:"));
    ASSERT_NE(at, std::string::npos) << run.out;
    const double volume = std::strtod(run.out.c_str() + at + 7, nullptr);
    const auto mass = run.out.find("Matching layer mass:");
    if (c.density == 0.0) {
      EXPECT_EQ(mass, std::string::npos);
      continue;
    }
    ASSERT_NE(mass, std::string::npos) << run.out;
    EXPECT_NEAR(std::strtod(run.out.c_str() + mass + 20, nullptr), volume * 1e-3 * c.density, 1e-5 * volume * 1e-3 * c.density);
  }
}

}  // namespace
