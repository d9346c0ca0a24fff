// What the STEP client keeps of its helper's output, and how long it waits.
#include "app/step_client.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// HEAD runs from the STEP file's first line to the opening of its DATA section, SOLID is one data
// entity naming a manifold solid, and TAIL closes DATA and the file. Each case splices these
// together so that it breaks at most one rule.
const std::string HEAD = "ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\nDATA;\n";
const std::string SOLID = "#7 = MANIFOLD_SOLID_BREP('',#8);\n";
const std::string TAIL = "ENDSEC;\nEND-ISO-10303-21;\n";

TEST(StepClient, KeepsOnlyAStepFileWithASolid) {
  struct Case {
    const char* what;
    std::string bytes;
    bool kept;
  };
  // A missing final line end is still kept. An empty buffer, text before the first line, a missing
  // HEADER section, a file cut off before its end, or a solid named only in a header comment are
  // all refused.
  const Case cases[] = {
      {"a STEP file with a solid", HEAD + SOLID + TAIL, true},
      {"without the last line end", HEAD + SOLID + "ENDSEC;\nEND-ISO-10303-21;", true},
      {"nothing", "", false},
      {"garbage", "hello from a broken helper\n", false},
      {"no solid", HEAD + "#1 = CARTESIAN_POINT('',(0.,0.,0.));\n" + TAIL, false},
      {"the solid only in the header", "ISO-10303-21;\nHEADER;\n/* MANIFOLD_SOLID_BREP */\nENDSEC;\nDATA;\n" + TAIL,
       false},
      {"cut short", HEAD + SOLID, false},
      {"something before the first line", "x" + HEAD + SOLID + TAIL, false},
      {"no header section", "ISO-10303-21;\nDATA;\n" + SOLID + TAIL, false},
  };
  for (const auto& c : cases) EXPECT_EQ(app::readsAsStepSolid(c.bytes), c.kept) << c.what;
}

// The large request has 9,990 more feed faces and 10,000 radiation faces. It must get at least 100
// s more than the small one, which itself gets no less than 60 s.
TEST(StepClient, TimeLimitGrowsWithTheFaces) {
  lens::SolidRequest small, large;
  small.profile.feedFace.resize(10);
  large.profile.feedFace.resize(10'000);
  large.profile.radiationFace.resize(10'000);
  EXPECT_GE(app::stepTimeLimit(small), std::chrono::seconds(60));
  EXPECT_GE(app::stepTimeLimit(large) - app::stepTimeLimit(small), std::chrono::seconds(100));
}

}  // namespace
