// The STL and 3MF meshes through the built program, read back from outside:
// volumes against the test's own integration of the exact faces, the unit
// and scale of the numbers, the origin at the part's lowest point, and the
// 3MF through lib3mf.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "lens/dimensions.h"
#include "lens/lens_synthesis.h"
#include "outside_tools.h"
#include "run_program.h"
#include "temp_folder.h"

#ifdef LENS_HAVE_3MF
#include <Model/COM/NMR_DLLInterfaces.h>
#endif

// lib3mf reads the package through libzip, which keeps a few small blocks
// for good: not ours, so the leak check of a sanitized build passes them over.
extern "C" const char* __lsan_default_suppressions() { return "leak:libzip.so\nleak:lib3mf.so\n"; }

namespace {

using lenstest::readFile;
using lenstest::runArguments;
using lenstest::TempFolder;

struct Triangle {
  std::array<std::array<double, 3>, 3> v;
};

std::vector<Triangle> stlTriangles(const std::string& stl) {
  std::vector<Triangle> triangles;
  uint32_t count = 0;
  std::memcpy(&count, stl.data() + 80, 4);  // little-endian host
  for (std::size_t i = 0; i < count; ++i) {
    float f[9];
    std::memcpy(f, stl.data() + 84 + 50 * i + 12, sizeof f);
    triangles.push_back({{{{f[0], f[1], f[2]}, {f[3], f[4], f[5]}, {f[6], f[7], f[8]}}}});
  }
  return triangles;
}

// The divergence theorem over the facets, summed in double precision.
double volumeOf(const std::vector<Triangle>& triangles) {
  double volume = 0.0;
  for (const auto& t : triangles) {
    const auto& [a, b, c] = t.v;
    volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
               a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0;
  }
  return volume;
}

std::pair<double, double> zRange(const std::vector<Triangle>& triangles) {
  double low = INFINITY, high = -INFINITY;
  for (const auto& t : triangles) {
    for (const auto& p : t.v) {
      low = std::min(low, p[2]);
      high = std::max(high, p[2]);
    }
  }
  return {low, high};
}

// Volume and area of the lens by the test's own integration: frustums of the
// faces traced at many radii, Richardson's step for the volume.
std::pair<double, double> exactVolumeAndArea(const lens::LensRequest& request) {
  const auto frustums = [&](int intervals) {
    std::vector<std::array<double, 2>> outline, back;
    for (int i = 0; i <= intervals; ++i) {
      const auto s = lens::traceSample(request, request.radius * i / intervals).sample;
      outline.push_back({s.z1, s.r1});
      back.push_back({s.z2, s.r2});
    }
    outline.insert(outline.end(), back.rbegin(), back.rend());
    double volume = 0.0, area = 0.0;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
      const auto [za, ra] = outline[i];
      const auto [zb, rb] = outline[i + 1];
      volume += (zb - za) * (ra * ra + ra * rb + rb * rb);
      area += (ra + rb) * std::hypot(zb - za, rb - ra);
    }
    return std::pair{std::fabs(volume) * M_PI / 3.0, area * M_PI};
  };
  const auto coarse = frustums(2000), fine = frustums(4000);
  return {fine.first + (fine.first - coarse.first) / 3.0, fine.second};
}

// The lens of SILICON: a rim ray of length 1 solved for its path parameter.
lens::LensRequest silicon() {
  lens::DimensionGoals goals;
  goals.shape.side = lens::Side::Inner;
  goals.shape.epsilon = 11.7;
  goals.shape.edgeDistance = 10;
  goals.thickness = 1;
  goals.width = 10;
  const lens::SolvedRequest solved = lens::solveDimensions(goals);
  EXPECT_TRUE(solved.solved()) << solved.problem;
  return solved.request;
}
const std::string SILICON = "design --side inner --eps 11.7 --radius 10 --edge-distance 10 --edge-thickness 1 ";

double admeshVolume(const std::string& path) {
  const std::string report = lenstest::commandOutput("admesh '" + path + "' 2>&1");
  std::smatch match;
  static const std::regex volume(R"(Volume\s*:\s*(-?[0-9.]+))");
  return std::regex_search(report, match, volume) ? std::stod(match[1]) : std::nan("");
}

// The table's sampling plays no part: 4 samples and 3501 give the same
// bytes, whose volume (admesh's, and the test's own sum) is within 3 t A of
// the exact volume, t the default tolerance (1e-4 of the aperture diameter).
TEST(Meshes, FromTheExactFacesWhateverTheSampling) {
  const auto [exact, area] = exactVolumeAndArea(silicon());
  std::string first;
  for (const char* samples : {"4", "3501"}) {
    SCOPED_TRACE(samples);
    TempFolder folder;
    const auto run = runArguments(folder, SILICON + "--unit mm --stl lens.stl --samples " + std::string(samples));
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string stl = readFile(folder.name("lens.stl"));
    if (first.empty()) first = stl;
    EXPECT_TRUE(stl == first);
    std::smatch diameter;
    ASSERT_TRUE(std::regex_search(run.out, diameter, std::regex(R"(Aperture diameter:\s*([0-9.]+))")));
    const double allowed = 3.0 * 1e-4 * std::stod(diameter[1]) * area;
    EXPECT_NEAR(volumeOf(stlTriangles(stl)), exact, allowed);
    if (lenstest::commandInstalled("admesh")) {
      EXPECT_NEAR(admeshVolume(folder.name("lens.stl")), exact, allowed);
    }
  }
}

// The STL's numbers in millimetres unless asked otherwise, times --scale
// after the unit; the header says which. The flat feed-side face lies at
// z = 10 design units exactly, the lowest z of the part.
TEST(Meshes, StlUnitAndScale) {
  const struct {
    const char* options;
    const char* header;
    double lowestZ;
  } cases[] = {
      {"--unit in", "lensdesign solid, unit mm", 254.0},
      {"--unit in --stl-unit unit", "lensdesign solid, unit in", 10.0},
      {"--unit cm --stl-unit in", "lensdesign solid, unit in", 10.0 / 2.54},
      {"--unit m --stl-unit cm --scale 0.5", "lensdesign solid, unit cm, scale 0.5", 500.0},
      {"", "lensdesign solid, unit mm (no --unit: lengths read as mm)", 10.0},
      {"--stl-unit cm", "lensdesign solid, unit cm (no --unit: lengths read as mm)", 1.0},
      {"--unit in --origin vertex", "lensdesign solid, unit mm", 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    TempFolder folder;
    const auto run = runArguments(folder, SILICON + "--samples 11 --stl lens.stl " + c.options);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string stl = readFile(folder.name("lens.stl"));
    EXPECT_EQ(stl.substr(0, 80), c.header + std::string(80 - std::strlen(c.header), ' '));
    EXPECT_FLOAT_EQ(zRange(stlTriangles(stl)).first, c.lowestZ);
  }
}

// A feed-side sphere centred at 5 with its rim at 15 is hollowed towards the
// lens: its vertex lies at 5 + sqrt(200), beyond the rim. From the vertex
// origin the part starts at its rim, z = 0, and the vertex is at sqrt(200) - 10.
TEST(Meshes, VertexOriginIsThePartsLowestPoint) {
  TempFolder folder;
  const auto run = runArguments(folder, "design --side inner --surface sphere --center 5 --eps 2.56 --radius 10 "
                                        "--edge-distance 15 --edge-thickness 3 --samples 21 --unit mm "
                                        "--stl lens.stl --origin vertex");
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto triangles = stlTriangles(readFile(folder.name("lens.stl")));
  EXPECT_EQ(zRange(triangles).first, 0.0);
  bool vertexFound = false;
  for (const auto& t : triangles) {
    for (const auto& p : t.v) {
      if (p[0] == 0.0 && p[1] == 0.0 && std::fabs(p[2] - (std::sqrt(200.0) - 10.0)) < 1e-5) vertexFound = true;
    }
  }
  EXPECT_TRUE(vertexFound);
}

#ifdef LENS_HAVE_3MF
// The 3MF read back through lib3mf: millimetres, the part's name (the file's
// stem without --name) and material, a closed oriented mesh with the volume.
TEST(Meshes, ThreeMfCarriesUnitNameAndMaterial) {
  using namespace NMR;
  const auto [exact, area] = exactVolumeAndArea(silicon());
  const double inch3 = 25.4 * 25.4 * 25.4;
  const struct {
    const char* options;
    const char* name;
    const char* material;
  } cases[] = {{"", "lens", ""}, {"--name Lens-A --material HDPE,white", "Lens-A", "HDPE,white"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    TempFolder folder;
    const auto run = runArguments(folder, SILICON + "--samples 11 --unit in --3mf lens.3mf " + c.options);
    ASSERT_EQ(run.status, 0) << run.errors;
    std::string bytes = readFile(folder.name("lens.3mf"));
    PLib3MFModel* model = nullptr;
    ASSERT_EQ(lib3mf_createmodel(&model), LIB3MF_OK);
    PLib3MFModelReader* reader = nullptr;
    ASSERT_EQ(lib3mf_model_queryreader(model, "3mf", &reader), LIB3MF_OK);
    ASSERT_EQ(lib3mf_reader_readfrombuffer(reader, reinterpret_cast<BYTE*>(bytes.data()), bytes.size()), LIB3MF_OK);
    DWORD unit = 99;
    ASSERT_EQ(lib3mf_model_getunit(model, &unit), LIB3MF_OK);
    EXPECT_EQ(unit, static_cast<DWORD>(MODELUNIT_MILLIMETER));
    PLib3MFModelResourceIterator* meshes = nullptr;
    ASSERT_EQ(lib3mf_model_getmeshobjects(model, &meshes), LIB3MF_OK);
    BOOL more = false;
    ASSERT_EQ(lib3mf_resourceiterator_movenext(meshes, &more), LIB3MF_OK);
    ASSERT_TRUE(more);
    PLib3MFModelMeshObject* mesh = nullptr;
    ASSERT_EQ(lib3mf_resourceiterator_getcurrent(meshes, &mesh), LIB3MF_OK);
    char name[256] = {};
    ULONG needed = 0;
    ASSERT_EQ(lib3mf_object_getnameutf8(mesh, name, sizeof name, &needed), LIB3MF_OK);
    EXPECT_STREQ(name, c.name);
    BOOL closed = false;
    ASSERT_EQ(lib3mf_meshobject_ismanifoldandoriented(mesh, &closed), LIB3MF_OK);
    EXPECT_TRUE(closed);
    DWORD vertexCount = 0, triangleCount = 0;
    lib3mf_meshobject_getvertexcount(mesh, &vertexCount);
    lib3mf_meshobject_gettrianglecount(mesh, &triangleCount);
    std::vector<MODELMESHVERTEX> vertices(vertexCount);
    std::vector<MODELMESHTRIANGLE> indices(triangleCount);
    ASSERT_EQ(lib3mf_meshobject_getvertices(mesh, vertices.data(), vertexCount, nullptr), LIB3MF_OK);
    ASSERT_EQ(lib3mf_meshobject_gettriangleindices(mesh, indices.data(), triangleCount, nullptr), LIB3MF_OK);
    std::vector<Triangle> triangles;
    for (const auto& t : indices) {
      Triangle triangle;
      for (int k = 0; k < 3; ++k) {
        const auto& p = vertices[t.m_nIndices[k]].m_fPosition;
        triangle.v[k] = {p[0], p[1], p[2]};
      }
      triangles.push_back(triangle);
    }
    const double diameter = 2.0 * lens::traceSample(silicon(), 10.0).sample.r2;
    EXPECT_NEAR(volumeOf(triangles) / inch3, exact, 3.0 * 1e-4 * diameter * area);
    DWORD group = 0, index = 0;
    PLib3MFDefaultPropertyHandler* handler = nullptr;
    ASSERT_EQ(lib3mf_object_createdefaultpropertyhandler(mesh, &handler), LIB3MF_OK);
    if (std::strlen(c.material) > 0) {
      ASSERT_EQ(lib3mf_defaultpropertyhandler_getbasematerial(handler, &group, &index), LIB3MF_OK);
      PLib3MFModelBaseMaterial* materials = nullptr;
      ASSERT_EQ(lib3mf_model_getbasematerialbyid(model, group, &materials), LIB3MF_OK);
      char material[256] = {};
      ASSERT_EQ(lib3mf_basematerial_getnameutf8(materials, index, material, sizeof material, &needed), LIB3MF_OK);
      EXPECT_STREQ(material, c.material);
      lib3mf_release(materials);
    } else {
      lib3mf_defaultpropertyhandler_getbasematerial(handler, &group, &index);
      EXPECT_EQ(group, 0u);
    }
    for (PLib3MFBase* held : {handler, mesh, meshes, reader, model}) lib3mf_release(held);
  }
}
#endif

}  // namespace
