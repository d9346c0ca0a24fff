// The tor file records, byte for byte.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "records/channels.h"
#include "tor/tor_mesh.h"
#include "tor_test_support.h"

namespace {

using tor_test::readFile;

// A tor file on channel 43 in a fresh folder, with a silent console.
class TorFile : public ::testing::Test {
 protected:
  // Opens TOR_FILE for writing before each test body runs; path is built from folder, which is
  // declared ahead of it.
  TorFile() : channels(consoleIn, consoleOut), path(folder.name("lens.tor")) {
    channels.openWrite(records::TOR_FILE, path);
  }
  std::string contents() { return readFile(path); }

  std::istringstream consoleIn;
  std::ostringstream consoleOut;
  records::Channels channels;
  tor_test::TempFolder folder;
  std::string path;
};

// BeginTorFile's first argument becomes the ZLOFF value and its second fills the region row.
// FinishTorFile writes the three tables, empty here, then the unit, and closes the channel.
TEST_F(TorFile, EmptyMeshHasEveryRecordAndBothTablesEmpty) {
  tor::TorMesh mesh(channels);
  mesh.BeginTorFile(-1.25f, 2.5f);
  mesh.FinishTorFile("in");
  EXPECT_FALSE(channels.isOpen(records::TOR_FILE));
  EXPECT_EQ(contents(),
            "ZLOFF  real_variable\n"
            "(\n"
            "  value            :  -1.2500E+00\n"
            ")\n"
            "\n"
            "horn_bor_mesh_lens   bor_mesh\n"
            "(\n"
            "  regions          : table\n"
            "    (\n"
            "        1    2.50000E+00    1.00000E+00    0.00000E+00\n"
            "     ),\n"
            "  nodes             : table\n"
            "    (\n"
            "  ),\n"
            "  linear_segments  : table\n"
            "    (\n"
            "  ),\n"
            "  cubic_segments   : table\n"
            "    (\n"
            "    ),\n"
            "  length_unit      : in\n"
            "  )\n");
}

// AddNode returns running numbers from 1. Each z is written as an expression on ZLOFF, so the
// offset is applied when the file is read. A positive value keeps its blank sign position inside
// the quotes.
TEST_F(TorFile, NodeRowsCarryTheBlanksOfTheFieldInsideTheQuotes) {
  tor::TorMesh mesh(channels);
  mesh.BeginTorFile(0.0f, 1.0f);
  EXPECT_EQ(mesh.AddNode(-0.5f, 0.0f), 1);
  EXPECT_EQ(mesh.AddNode(0.5f, 12.75f), 2);
  EXPECT_EQ(mesh.AddNode(-123.4f, 1.0e-3f), 3);
  mesh.FinishTorFile("mm");
  const std::string text = contents();
  EXPECT_NE(text.find("        1  \"ref(ZLOFF)+ -5.0000E-01\"     0.0000E+00\n"), std::string::npos);
  EXPECT_NE(text.find("        2  \"ref(ZLOFF)+  5.0000E-01\"     1.2750E+01\n"), std::string::npos);
  EXPECT_NE(text.find("        3  \"ref(ZLOFF)+ -1.2340E+02\"     1.0000E-03\n"), std::string::npos);
}

// The linear table is written before the cubic one regardless of call order, each table numbers
// its own rows from 1, and the trailing columns are the same on every row.
TEST_F(TorFile, SegmentRowsFollowTheNodesInTheOrderAppended) {
  tor::TorMesh mesh(channels);
  mesh.BeginTorFile(0.0f, 1.0f);
  for (int k = 0; k < 5; ++k) mesh.AddNode(0.0f, static_cast<float>(k));
  mesh.AddCubicSegment(1, 2, 3, 4);
  mesh.AddLinearSegment(4, 5);
  mesh.AddLinearSegment(5, 1);
  mesh.FinishTorFile("ft");
  const std::string text = contents();
  EXPECT_NE(text.find("  ),\n"
                      "  linear_segments  : table\n"
                      "    (\n"
                      "          1     4     5  0   1   -1.0   0.0\n"
                      "          2     5     1  0   1   -1.0   0.0\n"
                      "  ),\n"
                      "  cubic_segments   : table\n"
                      "    (\n"
                      "          1     1     2     3     4  0   1   -1.0   0.0\n"
                      "    ),\n"
                      "  length_unit      : ft\n"
                      "  )\n"),
            std::string::npos);
}

// The unit is written as given, so "m " keeps its trailing blank before the line ends.
TEST_F(TorFile, MetreUnitLineEndsInABlank) {
  tor::TorMesh mesh(channels);
  mesh.BeginTorFile(0.0f, 1.0f);
  mesh.FinishTorFile("m ");
  EXPECT_NE(contents().find("\n  length_unit      : m \n  )\n"), std::string::npos);
}

// Far more segments than the table's first room: none is lost.
TEST_F(TorFile, SegmentTablesGrowBeyondTheirFirstRoom) {
  tor::TorMesh mesh(channels);
  mesh.BeginTorFile(0.0f, 1.0f);
  // The counts go past one and two multiples of SEGMENT_TABLE_ROOM, so the check covers the tables
  // growing more than once; the last rows confirm that numbering and contents survive the growth.
  const int32_t linearCount = 2 * tor::SEGMENT_TABLE_ROOM + 3;
  const int32_t cubicCount = tor::SEGMENT_TABLE_ROOM + 7;
  for (int32_t k = 1; k <= linearCount; ++k) mesh.AddLinearSegment(k, k + 1);
  for (int32_t k = 1; k <= cubicCount; ++k) mesh.AddCubicSegment(k, k + 1, k + 2, k + 3);
  mesh.FinishTorFile("in");
  const tor_test::TorTables tables = tor_test::readTorTables(contents());
  ASSERT_EQ(tables.linear.size(), static_cast<size_t>(linearCount));
  ASSERT_EQ(tables.cubic.size(), static_cast<size_t>(cubicCount));
  EXPECT_EQ(tables.linear.back()[0], linearCount);
  EXPECT_EQ(tables.linear.back()[2], linearCount + 1);
  EXPECT_EQ(tables.cubic.back()[0], cubicCount);
  EXPECT_EQ(tables.cubic.back()[4], cubicCount + 3);
}

TEST(TorMeshErrors, WritingWithoutAnOpenFileIsAnErrorOfChannel43) {
  std::istringstream in;
  std::ostringstream out;
  records::Channels channels(in, out);
  tor::TorMesh mesh(channels);
  // Without openWrite, BeginTorFile must throw; the FAIL line is reached only if it returns
  // normally.
  try {
    mesh.BeginTorFile(0.0f, 1.0f);
    FAIL() << "no error";
  } catch (const records::IoError& error) {
    EXPECT_EQ(error.channel(), records::TOR_FILE);
  }
}

}  // namespace
