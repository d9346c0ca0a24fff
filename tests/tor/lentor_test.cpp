// The export dialogue on hand-made designs: questions, echoes, the file it
// writes, and the shape of the mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "records/channels.h"
#include "records/dialogue_io.h"
#include "records/format.h"
#include "records/replies.h"
#include "tor/lentor.h"
#include "tor_test_support.h"

namespace {

using tor_test::TorTables;

const std::string PROMPT_NAME = " CHAMP tor file of lens design; Enter plot file ";
const std::string PROMPT_RADIUS = " Enter lens radius ";
const std::string PROMPT_UNITS = " Enter units: 1 in., 2 ft., 3 mm, 4 m ";
const std::string PROMPT_OFFSET = " Enter Lens axis offset ";
const std::string PROMPT_FEED_DEPTH = " Enter focus side matching groove depth ";
const std::string PROMPT_COUNT = " Enter number of grooves ";
const std::string PROMPT_GEOMETRY = " Enter groove geo (+1 outward, 0 balanced, -1 inward) (+1) ";
const std::string PROMPT_RADIATION_DEPTH = " Enter radiation side matching groove depth ";

struct Design {
  dialogue_design::HalfTables half;
  int32_t N = 0;
  float epsilon = 2.56f;
  float R = 0.0f;
};

// Flat feed face at z = 9 and a straight radiation face from z = 12 to 10,
// both out to r = 4.
Design smallFlatFeedDesign() {
  Design d;
  d.N = 5;
  d.R = 4.0f;
  for (int32_t i = 1; i <= d.N; ++i) {
    const float r = static_cast<float>(i - 1);
    d.half.z1(i) = 9.0f;
    d.half.r1(i) = r;
    d.half.z2(i) = 12.0f - 0.5f * r;
    d.half.r2(i) = r;
  }
  return d;
}

// Eleven samples out to r = 10 for a given side and surface type: the
// specified face flat at z = 10 or spherical, the other face a smooth curve
// ending at its own rim radius.
Design designOf(int32_t side, int32_t surfaceType) {
  Design d;
  d.N = 11;
  d.R = 10.0f;
  d.half.side = side;
  d.half.surfaceType = surfaceType;
  for (int32_t i = 1; i <= d.N; ++i) {
    const float r = static_cast<float>(i - 1);
    float specified = 10.0f;
    if (surfaceType == 2) specified = std::sqrt(200.0f - r * r);
    if (surfaceType == 3) specified = 15.0f - std::sqrt(125.0f - r * r);
    if (side == 1) {
      d.half.z1(i) = specified;
      d.half.r1(i) = r;
      d.half.z2(i) = 19.5f - 0.07f * r * r;
      d.half.r2(i) = 1.1f * r;
    } else {
      d.half.z2(i) = side == 2 && surfaceType == 1 ? 10.0f : specified + 8.0f;
      d.half.r2(i) = r;
      d.half.z1(i) = 0.5f + 0.07f * r * r;
      d.half.r1(i) = 0.8f * r;
    }
  }
  return d;
}

// One run of the export with the given reply lines, from the console or
// from a reply file.
struct ExportRun {
  tor_test::TempFolder folder;
  std::string torPath = folder.name("lens.tor");
  std::istringstream consoleIn;
  std::ostringstream consoleOut;
  records::Channels channels{consoleIn, consoleOut};
  records::ReplyReader replies{channels};
  records::DialogueIo io{channels, replies};

  void answer(const std::vector<std::string>& lines, bool fromReplyFile = false) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    if (fromReplyFile) {
      channels.openRead(records::REPLY_FILE, folder.file("replies.txt", text));
      replies.useReplyFile();
    } else {
      consoleIn.str(text);
    }
  }
  void run(const Design& d) { tor::LENTOR(io, d.half, d.N, d.epsilon, d.R); }
  std::string file() const { return tor_test::readFile(torPath); }
  TorTables tables() const { return tor_test::readTorTables(file()); }
};

// Name, radius, unit, offset, then depth, count and geometry of each face.
std::vector<std::string> replyLines(const std::string& name, const std::string& radius,
                                    const std::string& unit, const std::string& feed,
                                    const std::string& radiation) {
  auto split = [](const std::string& three) {
    std::istringstream in(three);
    std::vector<std::string> parts;
    for (std::string part; in >> part;) parts.push_back(part);
    return parts;
  };
  std::vector<std::string> lines = {name, radius, unit, "1.5"};
  for (const auto& part : split(feed)) lines.push_back(part);
  for (const auto& part : split(radiation)) lines.push_back(part);
  return lines;
}

TEST(LENTOR, ConsoleDialogueWritesTheHandCheckedFile) {
  ExportRun run;
  ASSERT_LE(run.torPath.size(), 70u);
  run.answer(replyLines(run.torPath, "8", "3", "0.5 2 1", "0.2 1 0"));
  run.run(smallFlatFeedDesign());
  EXPECT_EQ(run.file(), tor_test::fixture("small_flat_feed_design.tor"));
  EXPECT_FALSE(run.channels.isOpen(records::TOR_FILE));
}

// Replies typed on the console are never echoed: the console shows the ten
// prompts alone.
TEST(LENTOR, ConsoleRepliesAreNotEchoed) {
  ExportRun run;
  run.answer(replyLines(run.torPath, "8", "3", "0.5 2 1", "0.2 1 0"));
  run.run(smallFlatFeedDesign());
  EXPECT_EQ(run.consoleOut.str(), PROMPT_NAME + PROMPT_RADIUS + PROMPT_UNITS + PROMPT_OFFSET +
                                      PROMPT_FEED_DEPTH + PROMPT_COUNT + PROMPT_GEOMETRY +
                                      PROMPT_RADIATION_DEPTH + PROMPT_COUNT + PROMPT_GEOMETRY);
}

TEST(LENTOR, ReplyFileDialogueEchoesEveryReply) {
  ExportRun run;
  run.answer(replyLines(run.torPath, "8", "3", ".5 2 1", "0.2 1 0"), true);
  run.run(smallFlatFeedDesign());
  EXPECT_EQ(run.file(), tor_test::fixture("small_flat_feed_design.tor"));
  EXPECT_EQ(run.consoleOut.str(),
            PROMPT_NAME + "\n" + records::A(70, run.torPath) + "\n" + PROMPT_RADIUS + " 8\n" +
                PROMPT_UNITS + " 3\n" + PROMPT_OFFSET + " 1.5\n" + PROMPT_FEED_DEPTH + " 0.5\n" +
                PROMPT_COUNT + " 2\n" + PROMPT_GEOMETRY + " 1\n" + PROMPT_RADIATION_DEPTH +
                " 0.2\n" + PROMPT_COUNT + " 1\n" + PROMPT_GEOMETRY + " 0\n");
}

// The file exists, empty, while the remaining questions are answered.
TEST(LENTOR, FileIsCreatedRightAfterItsName) {
  ExportRun run;
  std::ofstream(run.torPath) << "old contents\n";
  run.answer({run.torPath});
  EXPECT_THROW(run.run(smallFlatFeedDesign()), records::IoError);
  EXPECT_TRUE(std::filesystem::exists(run.torPath));
  EXPECT_EQ(run.file(), "");
}

TEST(LENTOR, FileThatCannotBeOpenedIsAnErrorOfChannel43) {
  ExportRun run;
  // From a reply file; at the console the name would be asked for again.
  run.answer(replyLines(run.folder.name("missing/lens.tor"), "8", "3", "0 0 1", "0 0 1"), true);
  try {
    run.run(smallFlatFeedDesign());
    FAIL() << "no error";
  } catch (const records::IoError& error) {
    EXPECT_EQ(error.channel(), records::TOR_FILE);
  }
}

TEST(LENTOR, UnitCodeOutsideTheTableIsAskedAgain) {
  ExportRun run;
  std::vector<std::string> lines = replyLines(run.torPath, "8", "0", "0 0 1", "0 0 1");
  lines.insert(lines.begin() + 3, {"5", "-1", "4"});
  run.answer(lines, true);
  run.run(smallFlatFeedDesign());
  const std::string retry = " Units must be 1, 2, 3 or 4\n" + PROMPT_UNITS;
  EXPECT_NE(run.consoleOut.str().find(PROMPT_UNITS + " 0\n" + retry + " 5\n" + retry + " -1\n" +
                                      retry + " 4\n" + PROMPT_OFFSET),
            std::string::npos)
      << run.consoleOut.str();
  EXPECT_EQ(run.tables().unit, "m ");
}

TEST(LENTOR, GrooveCountTooLargeIsAskedAgain) {
  ExportRun run;
  run.answer(replyLines(run.torPath, "8", "1", "0.5 999999999 6000 1", "0.2 6001 1 0"), true);
  run.run(smallFlatFeedDesign());
  const std::string retry = " Too many grooves; at most 6000 per face\n" + PROMPT_COUNT;
  const std::string console = run.consoleOut.str();
  EXPECT_NE(console.find(PROMPT_COUNT + " 999999999\n" + retry + " 6000\n" + PROMPT_GEOMETRY),
            std::string::npos)
      << console;
  EXPECT_NE(console.find(PROMPT_COUNT + " 6001\n" + retry + " 1\n" + PROMPT_GEOMETRY),
            std::string::npos)
      << console;
  // 6000 grooves on the flat face, one on the curved face: 4n + 8 nodes.
  EXPECT_EQ(run.tables().nodes.size(), 24008u);
}

// The scale maps R to the radius typed; the unit code only names the unit.
TEST(LENTOR, ScaleAndUnitText) {
  struct Case {
    std::string radius, unit, unitText, rimRadius;
  };
  const Case cases[] = {{"4", "2", "ft", "  4.0000E+00"},
                        {"100", "3", "mm", "  1.0000E+02"},
                        {"100", "1", "in", "  1.0000E+02"}};
  for (const Case& c : cases) {
    ExportRun run;
    run.answer(replyLines(run.torPath, c.radius, c.unit, "0 1 1", "0 1 1"));
    run.run(smallFlatFeedDesign());
    const TorTables tables = run.tables();
    SCOPED_TRACE(c.radius + " " + c.unit);
    EXPECT_EQ(tables.unit, c.unitText);
    ASSERT_EQ(tables.nodes.size(), 3u + 7u);
    EXPECT_EQ(tables.nodes[2].r, c.rimRadius);
    EXPECT_EQ(tables.nodes[9].r, c.rimRadius);
  }
}

// Every export is two chains from the axis joined at the rim, the flat face
// first, with the node and segment counts of its faces.
TEST(LENTOR, ExportedMeshesHaveTheShapeOfALens) {
  struct Case {
    int32_t side, surfaceType;
    std::string feed, radiation;
    size_t nodes, linear, cubic;
  };
  const Case cases[] = {
      {1, 1, "0.5 3 1", "0.3 2 -1", 12 + 16, 11 + 3 + 1, 4},
      {1, 1, "0 3 1", "0 2 1", 7 + 13, 6 + 0 + 1, 4},
      {2, 1, "0.5 3 0", "0.3 2 0.5", 24 + 8, 5 + 7 + 1, 6},
      {2, 1, "0 3 1", "-1 2 1", 19 + 5, 0 + 4 + 1, 6},
      {1, 2, "0.5 2 1", "0.5 2 1", 16 + 16, 3 + 3 + 1, 8},
      {1, 3, "0 2 1", "0.5 4 -1", 13 + 32, 0 + 7 + 1, 12},
      {2, 2, "0.4 5 1", "0 1 1", 40 + 7, 9 + 0 + 1, 12},
      {2, 3, "0.4 0 1", "0.2 3 1", 1 + 24, 0 + 5 + 1, 6},
      {1, 1, "0.5 0 1", "0.5 0 1", 2, 1, 0},
  };
  for (const Case& c : cases) {
    ExportRun run;
    run.answer(replyLines(run.torPath, "20", "3", c.feed, c.radiation));
    const Design d = designOf(c.side, c.surfaceType);
    run.run(d);
    const TorTables tables = run.tables();
    SCOPED_TRACE("side " + std::to_string(c.side) + " type " + std::to_string(c.surfaceType) +
                 " feed " + c.feed + " radiation " + c.radiation);
    EXPECT_EQ(tables.nodes.size(), c.nodes);
    EXPECT_EQ(tables.linear.size(), c.linear);
    EXPECT_EQ(tables.cubic.size(), c.cubic);
    const bool radiationFlat = c.side == 2 && c.surfaceType == 1;
    tor_test::expectLensShape(tables, true, !radiationFlat);
  }
}

TEST(LENTOR, FlatRadiationFaceComesFirst) {
  ExportRun run;
  run.answer(replyLines(run.torPath, "10", "4", "0.5 1 1", "0.5 1 1"));
  run.run(designOf(2, 1));
  const TorTables tables = run.tables();
  ASSERT_EQ(tables.nodes.size(), 4u + 8u);
  // Radiation face at 10 with its outer level 0.5 beyond; feed face from 0.5
  // with its outer level 0.5 before it.
  EXPECT_EQ(tables.nodes[0].z, "  1.0500E+01");
  EXPECT_EQ(tables.nodes[4].z, "  0.0000E+00");
  EXPECT_EQ(tables.nodes[4].r, "  0.0000E+00");
  EXPECT_EQ(tables.linear.back(), (std::array<int32_t, 3>{5, 12, 4}));
}

// Equal rim z: no rim segment, even though the groove levels part the ends.
TEST(LENTOR, EqualRimZGivesNoRimSegment) {
  Design d = smallFlatFeedDesign();
  d.half.z1(d.N) = 10.0f;
  d.half.z2(d.N) = 10.0f;
  ExportRun run;
  run.answer(replyLines(run.torPath, "4", "1", "0.5 1 1", "0.5 1 -1"));
  run.run(d);
  const TorTables tables = run.tables();
  EXPECT_EQ(tables.linear.size(), 3u + 1u);
  tor_test::expectLensShape(tables, false, true);
}

TEST(LENTOR, FaceWithoutGroovePeriodsIsItsAxisNode) {
  ExportRun run;
  run.answer(replyLines(run.torPath, "4", "1", "0.5 0 1", "0.5 1 1"));
  run.run(smallFlatFeedDesign());
  const TorTables tables = run.tables();
  ASSERT_EQ(tables.nodes.size(), 1u + 8u);
  EXPECT_EQ(tables.linear.back(), (std::array<int32_t, 3>{2, 1, 9}));
}

TEST(LENTOR, DesignWithoutSamplesAsksNothing) {
  ExportRun run;
  run.run(Design{});
  EXPECT_EQ(run.consoleOut.str(), " No design samples to export\n");
  EXPECT_FALSE(std::filesystem::exists(run.torPath));
}

TEST(LENTOR, DesignOfRadiusZeroIsWrittenUnscaled) {
  Design d;
  d.N = 1;
  d.half.z1(1) = 3.0f;
  d.half.z2(1) = 4.0f;
  ExportRun run;
  run.answer(replyLines(run.torPath, "5", "1", "0 1 1", "0 1 1"), true);
  run.run(d);
  EXPECT_NE(run.consoleOut.str().find(PROMPT_RADIUS +
                                      " 5\n Design lens radius is 0; coordinates are not scaled\n" +
                                      PROMPT_UNITS),
            std::string::npos);
  const TorTables tables = run.tables();
  ASSERT_EQ(tables.nodes.size(), 3u + 7u);
  EXPECT_EQ(tables.nodes.front().z, "  3.0000E+00");
  EXPECT_EQ(tables.nodes.back().z, "  4.0000E+00");
  EXPECT_EQ(tables.nodes.back().r, "  0.0000E+00");
}

// A synthesised face whose radii stall or fall back still meshes to finite
// numbers: such samples stay out of the spline.
TEST(LENTOR, FaceWithStallingRadiiStaysFinite) {
  Design d = designOf(1, 1);
  d.half.r2(5) = d.half.r2(4);
  d.half.r2(7) = d.half.r2(5) - 1.0f;
  ExportRun run;
  run.answer(replyLines(run.torPath, "10", "1", "0 2 1", "0.2 3 1"));
  run.run(d);
  for (const auto& node : run.tables().nodes) {
    EXPECT_TRUE(std::isfinite(node.zValue())) << node.number;
  }
}

}  // namespace
