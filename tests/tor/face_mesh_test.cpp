// Grooved faces through the real file records: node for node, segment for
// segment.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numeric/spline.h"
#include "records/channels.h"
#include "records/format.h"
#include "tor/face_mesh.h"
#include "tor/tor_mesh.h"
#include "tor_test_support.h"

namespace {

using tor::FaceSide;
using tor::GrooveSet;
using tor::makeGrooveSet;
using tor_test::TorTables;

// Holds one face profile as parallel z and r samples addressed from index 1, with N the number of
// samples set; the meshers take these three as separate arguments.
struct Face {
  dialogue_design::Samples z, r;
  int32_t N = 0;
};

// N is incremented before each store, so the first pair lands at index 1 and N ends equal to the
// number of pairs; an empty list leaves N at 0.
Face face(const std::vector<std::pair<float, float>>& samples) {
  Face f;
  for (const auto& [z, r] : samples) {
    f.N = f.N + 1;
    f.z(f.N) = z;
    f.r(f.N) = r;
  }
  return f;
}

// A flat face at z = 5 out to r = 2: S = 2 scales it to level 10, rim 4.
const Face flatFace = face({{5.0f, 0.0f}, {5.0f, 0.5f}, {5.0f, 1.0f}, {5.0f, 1.5f}, {5.0f, 2.0f}});
// A straight profile, which the spline reproduces.
const Face straightFace =
    face({{12.0f, 0.0f}, {11.5f, 1.0f}, {11.0f, 2.0f}, {10.5f, 3.0f}, {10.0f, 4.0f}});

// Chooses which mesher meshed() calls: Flat selects MeshFlatFace, Curved selects MeshCurvedFace.
enum class Kind { Flat, Curved };

// A tor file begun in a fresh folder, ready for faces.
struct BegunTorFile {
  // Members are built in declaration order: the console streams exist before channels binds them,
  // folder exists before path names a file in it, and mesh is built last over channels.
  std::istringstream in;
  std::ostringstream out;
  records::Channels channels{in, out};
  tor_test::TempFolder folder;
  std::string path = folder.name("face.tor");
  tor::TorMesh mesh{channels};

  // The channel must be open before BeginTorFile, which writes its first records to it; the
  // TorMeshErrors test shows an IoError of TOR_FILE when it is not.
  BegunTorFile() {
    channels.openWrite(records::TOR_FILE, path);
    mesh.BeginTorFile(0.0f, 2.5f);
  }
  // FinishTorFile writes the closing records and closes the channel, so the text read back is the
  // complete file; unit is a two-character field such as "m ".
  std::string finished(std::string_view unit) {
    mesh.FinishTorFile(unit);
    return tor_test::readFile(path);
  }
};

// Meshes one face into a fresh tor file and reads the tables back.
TorTables meshed(const Face& f, Kind kind, float S, const GrooveSet& grooves,
                 int32_t* lastNode = nullptr) {
  // Each call starts a new file, so node and segment numbers begin at 1; lastNode, when given,
  // receives the mesher's return value, which is the number of the last node written.
  BegunTorFile file;
  tor::TorMesh& mesh = file.mesh;
  const int32_t last = kind == Kind::Flat ? tor::MeshFlatFace(mesh, f.z, f.r, f.N, S, grooves)
                                          : tor::MeshCurvedFace(mesh, f.z, f.r, f.N, S, grooves);
  if (lastNode) *lastNode = last;
  return tor_test::readTorTables(file.finished("m "));
}

// Keeps the z and r fields as written, including their leading blanks, so comparisons check the
// field width and format as well as the value.
std::vector<std::pair<std::string, std::string>> nodeFields(const TorTables& tables) {
  std::vector<std::pair<std::string, std::string>> fields;
  for (const auto& node : tables.nodes) fields.emplace_back(node.z, node.r);
  return fields;
}

// Builds rows {row, k, k + 1} for k from first to last - 1, with rows numbered from 1; for example
// (1, 8) gives {1, 1, 2} through {7, 7, 8}, and first == last gives none.
std::vector<std::array<int32_t, 3>> chainOfLinks(int32_t first, int32_t last) {
  std::vector<std::array<int32_t, 3>> links;
  for (int32_t k = first; k < last; ++k) links.push_back({k - first + 1, k, k + 1});
  return links;
}

// Every case fits o = -d(1 + g)/2 and q = d(1 - g)/2 on the feed side, and the opposite signs on
// the radiation side, so the two levels are always d apart. For example, feed with d = 2 and g =
// 0.5 gives o = -1.5 and q = 0.5, while d = 0 gives two zero levels; n passes through unchanged.
TEST(GrooveSet, OffsetsOfEachSide) {
  struct Case {
    FaceSide side;
    float d, g, o, q;
  };
  const Case cases[] = {
      {FaceSide::Feed, 0.5f, 1.0f, -0.5f, 0.0f},       {FaceSide::Feed, 0.5f, -1.0f, 0.0f, 0.5f},
      {FaceSide::Feed, 2.0f, 0.5f, -1.5f, 0.5f},       {FaceSide::Feed, 1.0f, 0.0f, -0.5f, 0.5f},
      {FaceSide::Radiation, 0.2f, 0.0f, 0.1f, -0.1f},  {FaceSide::Radiation, 1.0f, 1.0f, 1.0f, 0.0f},
      {FaceSide::Radiation, 1.0f, 3.0f, 2.0f, 1.0f},   {FaceSide::Feed, 0.0f, 1.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const GrooveSet grooves = makeGrooveSet(c.side, c.d, 4, c.g);
    EXPECT_FLOAT_EQ(grooves.o, c.o) << "d " << c.d << " g " << c.g;
    EXPECT_FLOAT_EQ(grooves.q, c.q) << "d " << c.d << " g " << c.g;
    EXPECT_EQ(grooves.n, 4);
  }
}

// Two outward grooves on the flat face give 4n = 8 nodes, so the returned last node is 8; the
// complete file, header and unit included, must match the fixture byte for byte.
TEST(MeshFlatFace, FeedSideOutwardGroovesWriteTheWholeFile) {
  BegunTorFile file;
  EXPECT_EQ(tor::MeshFlatFace(file.mesh, flatFace.z, flatFace.r, flatFace.N, 2.0f,
                              makeGrooveSet(FaceSide::Feed, 0.5f, 2, 1.0f)),
            8);
  EXPECT_EQ(file.finished("m "), tor_test::fixture("flat_feed_face.tor"));
}

// With g = -1, o = 0 and q = 0.5, so the scaled face stays at z = 10 and the other level is 10.5.
// Each groove period of width rim / n = 2 contributes four nodes: two at o and two at q, joined by
// walls at equal r. The result is a single linear chain of 4n - 1 links.
TEST(MeshFlatFace, FeedSideInwardGroovesCutIntoTheLens) {
  const TorTables tables =
      meshed(flatFace, Kind::Flat, 2.0f, makeGrooveSet(FaceSide::Feed, 0.5f, 2, -1.0f));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"  1.0000E+01", "  0.0000E+00"}, {"  1.0000E+01", "  1.0000E+00"},
      {"  1.0500E+01", "  1.0000E+00"}, {"  1.0500E+01", "  2.0000E+00"},
      {"  1.0000E+01", "  2.0000E+00"}, {"  1.0000E+01", "  3.0000E+00"},
      {"  1.0500E+01", "  3.0000E+00"}, {"  1.0500E+01", "  4.0000E+00"}};
  EXPECT_EQ(nodeFields(tables), expected);
  EXPECT_EQ(tables.linear, chainOfLinks(1, 8));
  EXPECT_TRUE(tables.cubic.empty());
}

// With d = 0.2 and g = 0, o = 0.1 and q = -0.1, and S = 2 stretches the face to z 24..20 and r
// 0..8. Each half period is one cubic segment of four nodes, r stepping 8 / 6 = 1.3333. Node 4 is
// at z + o and node 5 at z + q, both at r = 4, and they are joined by the single linear wall.
TEST(MeshCurvedFace, RadiationSideBalancedGrooves) {
  int32_t last = 0;
  const TorTables tables = meshed(straightFace, Kind::Curved, 2.0f,
                                  makeGrooveSet(FaceSide::Radiation, 0.2f, 1, 0.0f), &last);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"  2.4100E+01", "  0.0000E+00"}, {"  2.3433E+01", "  1.3333E+00"},
      {"  2.2767E+01", "  2.6667E+00"}, {"  2.2100E+01", "  4.0000E+00"},
      {"  2.1900E+01", "  4.0000E+00"}, {"  2.1233E+01", "  5.3333E+00"},
      {"  2.0567E+01", "  6.6667E+00"}, {"  1.9900E+01", "  8.0000E+00"}};
  EXPECT_EQ(nodeFields(tables), expected);
  EXPECT_EQ(last, 8);
  const std::vector<std::array<int32_t, 5>> cubic = {{1, 1, 2, 3, 4}, {2, 5, 6, 7, 8}};
  EXPECT_EQ(tables.cubic, cubic);
  const std::vector<std::array<int32_t, 3>> wall = {{1, 4, 5}};
  EXPECT_EQ(tables.linear, wall);
}

// With zero depth, o = q = 0, so adjacent cubic segments share their end node (node 4), giving 6n
// + 1 nodes and no wall.
TEST(MeshCurvedFace, RadiationSideWithoutDepthHasNoWalls) {
  const TorTables tables = meshed(straightFace, Kind::Curved, 2.0f,
                                  makeGrooveSet(FaceSide::Radiation, 0.0f, 1, 0.0f));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"  2.4000E+01", "  0.0000E+00"}, {"  2.3333E+01", "  1.3333E+00"},
      {"  2.2667E+01", "  2.6667E+00"}, {"  2.2000E+01", "  4.0000E+00"},
      {"  2.1333E+01", "  5.3333E+00"}, {"  2.0667E+01", "  6.6667E+00"},
      {"  2.0000E+01", "  8.0000E+00"}};
  EXPECT_EQ(nodeFields(tables), expected);
  const std::vector<std::array<int32_t, 5>> cubic = {{1, 1, 2, 3, 4}, {2, 4, 5, 6, 7}};
  EXPECT_EQ(tables.cubic, cubic);
  EXPECT_TRUE(tables.linear.empty());
}

// The count table: nodes, linear and cubic segments of one face.
TEST(FaceMeshing, CountsPerFace) {
  struct Case {
    Kind kind;
    float d;
    int32_t n;
    size_t nodes, linear, cubic;
  };
  const Case cases[] = {
      {Kind::Flat, 0.5f, 3, 12, 11, 0},   {Kind::Flat, 0.0f, 3, 7, 6, 0},
      {Kind::Flat, -0.5f, 3, 7, 6, 0},    {Kind::Flat, 0.5f, 1, 4, 3, 0},
      {Kind::Curved, 0.5f, 3, 24, 5, 6},  {Kind::Curved, 0.0f, 3, 19, 0, 6},
      {Kind::Curved, -0.5f, 3, 19, 0, 6}, {Kind::Curved, 0.5f, 1, 8, 1, 2},
      {Kind::Flat, 0.5f, 0, 1, 0, 0},     {Kind::Curved, 0.5f, 0, 1, 0, 0},
      {Kind::Flat, 0.5f, -4, 1, 0, 0},    {Kind::Curved, 0.5f, -4, 1, 0, 0},
  };
  for (const Case& c : cases) {
    const Face& f = c.kind == Kind::Flat ? flatFace : straightFace;
    const TorTables tables = meshed(f, c.kind, 1.0f, makeGrooveSet(FaceSide::Feed, c.d, c.n, 1.0f));
    SCOPED_TRACE("d " + std::to_string(c.d) + " n " + std::to_string(c.n));
    EXPECT_EQ(tables.nodes.size(), c.nodes);
    EXPECT_EQ(tables.linear.size(), c.linear);
    EXPECT_EQ(tables.cubic.size(), c.cubic);
  }
}

// A negative depth cuts no grooves but moves the whole face to its outer level.
TEST(MeshFlatFace, NegativeDepthPutsTheFaceAtItsOuterLevel) {
  // Feed side with d = -0.5 and g = 1 gives o = 0.5 and q = 0, so every one of the 2n + 1 = 3
  // nodes sits at 10 + 0.5.
  const TorTables tables =
      meshed(flatFace, Kind::Flat, 2.0f, makeGrooveSet(FaceSide::Feed, -0.5f, 1, 1.0f));
  ASSERT_EQ(tables.nodes.size(), 3u);
  for (const auto& node : tables.nodes) EXPECT_EQ(node.z, "  1.0500E+01");
}

// A face continues the numbering of the face meshed before it.
TEST(FaceMeshing, SecondFaceContinuesTheNumbering) {
  // The flat face takes nodes 1..8 and seven links; the curved face continues at node 9 (z = 24.1)
  // and ends at 16. Its cubic rows start at 1 because the flat face added none, and its single
  // wall is linear row 8.
  BegunTorFile file;
  EXPECT_EQ(tor::MeshFlatFace(file.mesh, flatFace.z, flatFace.r, flatFace.N, 2.0f,
                              makeGrooveSet(FaceSide::Feed, 0.5f, 2, 1.0f)),
            8);
  EXPECT_EQ(tor::MeshCurvedFace(file.mesh, straightFace.z, straightFace.r, straightFace.N, 2.0f,
                                makeGrooveSet(FaceSide::Radiation, 0.2f, 1, 0.0f)),
            16);
  const TorTables tables = tor_test::readTorTables(file.finished("mm"));
  const std::vector<std::array<int32_t, 5>> cubic = {{1, 9, 10, 11, 12}, {2, 13, 14, 15, 16}};
  EXPECT_EQ(tables.cubic, cubic);
  ASSERT_EQ(tables.linear.size(), 8u);
  EXPECT_EQ(tables.linear.back(), (std::array<int32_t, 3>{8, 12, 13}));
  EXPECT_EQ(tables.nodes[8].z, "  2.4100E+01");
}

// Every node of a curved face lies on the spline of the whole face at the
// abscissa reached by adding the step, including abscissae that land exactly
// on a knot and the last one, which may overshoot the rim. The face stays
// within a few thousandths of z = 10 and its outer level lies 10 towards the
// feed (a negative depth with geometry -21), so each z field shows the
// spline value to about a millionth: a value taken from the wrong knot
// interval shows.
TEST(MeshCurvedFace, NodesLieOnTheSplineOfAllKnots) {
  struct Case {
    const char* name;
    int32_t N;
    float rimRadius;
    bool evenKnots;
    int32_t n;
  };
  const Case cases[] = {
      {"steps land on knots", 25, 6.0f, true, 4},
      {"uneven knots", 301, 7.3f, false, 5},
      {"more steps than knots", 9, 3.1f, false, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Face f;
    f.N = c.N;
    for (int32_t i = 1; i <= c.N; ++i) {
      // Uses N - 1 as a divisor, so every case here has at least two samples; t runs 0..1, and the
      // smoothstep 3t² - 2t³ crowds the uneven knots towards both ends.
      const float t = static_cast<float>(i - 1) / static_cast<float>(c.N - 1);
      const float knotStep = c.rimRadius / static_cast<float>(c.N - 1);
      f.r(i) = c.evenKnots ? static_cast<float>(i - 1) * knotStep
                           : c.rimRadius * t * t * (3.0f - 2.0f * t);
      // The small quadratic and sine terms keep z near 10, yet they make the profile curved enough
      // that each knot interval has its own cubic.
      f.z(i) = 10.0f - 1.0e-4f * f.r(i) * f.r(i) + 3.0e-4f * std::sin(5.0f * f.r(i));
    }
    const float S = 1.0f;
    const GrooveSet grooves = makeGrooveSet(FaceSide::Feed, -1.0f, c.n, -21.0f);
    ASSERT_EQ(grooves.o, -10.0f);
    const TorTables tables = meshed(f, Kind::Curved, S, grooves);
    ASSERT_EQ(tables.nodes.size(), static_cast<size_t>(6 * c.n + 1));

    // The coefficient arrays are sized above the largest N used here (301).
    float B[3501], C[3501], D[3501];
    numeric::SPLIN(&f.r(1), &f.z(1), f.N, B, C, D);
    // The nodes step evenly in r out to the last sample's radius, with 6n steps because a face
    // with no grooves cut has 6n + 1 nodes.
    const float delta = f.r(f.N) / static_cast<float>(6 * c.n);
    float u = 0.0f;
    // Node 1, at index 0, is the axis and is not checked; index k holds node k + 1, at abscissa
    // k·delta reached by repeated float addition.
    for (int32_t k = 1; k <= 6 * c.n; ++k) {
      u = u + delta;
      float value = 0.0f, slope = 0.0f, curvature = 0.0f;
      numeric::SPEVL(&f.r(1), &f.z(1), B, C, D, f.N, u, value, slope, curvature);
      // Expects the same field text the file holds, so any difference in the formatted digits
      // fails.
      EXPECT_EQ(tables.nodes[static_cast<size_t>(k)].z,
                records::E(12, 4, S * value + grooves.o))
          << "node " << k + 1 << " at u " << u;
    }
  }
}

// A one-sample design is a single point: every node sits on the axis at its z.
TEST(MeshCurvedFace, OneSampleFaceIsItsPoint) {
  // With N = 1 the rim radius is 0, so every step is zero; d = 0 and n = 2 give 6n + 1 = 13 nodes,
  // all at the sample itself.
  const Face point = face({{7.0f, 0.0f}});
  const TorTables tables =
      meshed(point, Kind::Curved, 1.0f, makeGrooveSet(FaceSide::Radiation, 0.0f, 2, 1.0f));
  ASSERT_EQ(tables.nodes.size(), 13u);
  for (const auto& node : tables.nodes) {
    EXPECT_EQ(node.z, "  7.0000E+00");
    EXPECT_EQ(node.r, "  0.0000E+00");
  }
}

}  // namespace
