// The tor export run as a user runs it: a design, the export questions, and
// the file the program leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"
#include "tor/tor_test_support.h"

namespace {

using lenstest::readFile;
using lenstest::runWithReplyFile;
using lenstest::TempFolder;

// Flat inner face, epsilon 2.56, R = D = 10, T = 1, h = 1, export accepted.
const std::string FIRST_DESIGN_EXPORTED = "1\n2.56\n10 10\n1\n1\n1\ny\n";
// Flat outer face, the same lens with a step of 2, export accepted.
const std::string OUTER_FLAT_DESIGN_EXPORTED = "2\n2.56\n10 10\n1\n1\n2\ny\n";
// No plots, no aperture analysis, no other design.
const std::string END_OF_RUN = "0\nn\nn\n";

// Grooves on both faces: two outward on the flat feed face, two inward on the
// synthesised radiation face, written in millimetres at scale 1.
TEST(Export, FirstDesignWithGroovesOnBothFaces) {
  TempFolder folder;
  const auto run = runWithReplyFile(folder, "lens.out\n" + FIRST_DESIGN_EXPORTED +
                                                "lens.tor\n10\n3\n0\n0.1\n2\n1\n0.1\n2\n-1\n" +
                                                END_OF_RUN);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string tor = readFile(folder.name("lens.tor"));
  EXPECT_EQ(tor, tor_test::fixture("first_design_grooved.tor"));
  // Flat face 4n nodes and 4n - 1 runs and walls; curved face 8n nodes,
  // 2n - 1 walls and 2n cubic segments; one rim segment.
  const auto tables = tor_test::readTorTables(tor);
  EXPECT_EQ(tables.nodes.size(), 8u + 16u);
  EXPECT_EQ(tables.linear.size(), 7u + 3u + 1u);
  EXPECT_EQ(tables.cubic.size(), 4u);
  tor_test::expectLensShape(tables, true, true);
  // The file name is echoed on its own line as its whole field.
  EXPECT_NE(run.out.find(" CHAMP tor file of lens design; Enter plot file \nlens.tor" +
                             std::string(62, ' ') + "\n Enter lens radius  10\n"),
            std::string::npos);
}

// A flat radiation face is meshed first; the feed face follows its last node.
TEST(Export, FlatOuterFaceComesFirst) {
  TempFolder folder;
  const auto run = runWithReplyFile(folder, "lens.out\n" + OUTER_FLAT_DESIGN_EXPORTED +
                                                "lens.tor\n100\n1\n2.5\n0.5\n3\n0\n0.5\n4\n1\n" +
                                                END_OF_RUN);
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto tables = tor_test::readTorTables(readFile(folder.name("lens.tor")));
  EXPECT_EQ(tables.unit, "in");
  ASSERT_EQ(tables.nodes.size(), 16u + 24u);
  // The radiation face at z = 10, scaled by 10, its outer level 0.5 beyond.
  EXPECT_EQ(tables.nodes[0].z, "  1.0050E+02");
  EXPECT_EQ(tables.nodes[15].r, "  1.0000E+02");
  tor_test::expectLensShape(tables, true, false);
}

}  // namespace
