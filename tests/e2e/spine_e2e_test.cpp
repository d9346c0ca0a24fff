// The program run as a user runs it: start-up, design loop, bad input.
#include <gtest/gtest.h>

#include "run_program.h"

namespace {

using lenstest::readFile;
using lenstest::runProgram;
using lenstest::runWithReplyFile;
using lenstest::TempFolder;

// Replies of the flat-inner-face design (step 1), declining the export.
const std::string FIRST_DESIGN = "1\n2.56\n10 10\n1\n1\n1\nn\n";
// The same lens with its outer face flat and a step of 2.
const std::string OUTER_FLAT_DESIGN = "2\n2.56\n10 10\n1\n1\n2\nn\n";
// No plots, no aperture analysis.
const std::string NO_ANALYSIS = "0\nn\n";

// Reads an expected output stored under the fixtures folder as a whole string, so each comparison
// against it is exact to the byte, spaces and line ends included.
std::string fixture(const std::string& name) {
  return readFile(std::string(LENS_FIXTURES) + "/e2e/" + name);
}

TEST(Session, TwoDesignsCollectInOneOutputFile) {
  TempFolder folder;
  // After the first design and its declined plots and analysis, the "y" starts a second design in
  // the same session, and the last "n" ends it; both designs must land in the one output file.
  const auto run = runWithReplyFile(
      folder, "lens.out\n" + FIRST_DESIGN + NO_ANALYSIS + "y\n" + OUTER_FLAT_DESIGN +
                  NO_ANALYSIS + "n\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(readFile(folder.name("lens.out")), fixture("two_designs.out"));
  // The output file is asked for once, at start.
  EXPECT_EQ(run.out.find(" Enter output file name "),
            run.out.rfind(" Enter output file name "));
}

TEST(Session, ReplyFileModeEchoesEveryReply) {
  TempFolder folder;
  const auto run =
      runWithReplyFile(folder, "lens.out\n" + FIRST_DESIGN + NO_ANALYSIS + "n\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  // In reply-file mode the whole console text, prompts and echoed replies together, must match the
  // fixture exactly.
  EXPECT_EQ(run.out, fixture("first_design.console"));
  // The output-file name is echoed as its whole 70-character field.
  const std::string echoed = " Enter output file name lens.out" + std::string(62, ' ') + "\n";
  EXPECT_NE(run.out.find(echoed), std::string::npos);
}

TEST(Session, ConsoleRepliesAreNotEchoed) {
  TempFolder folder;
  // The leading "0" declines file input, so every later reply comes from the console; the output
  // file must still match the one made in reply-file mode.
  const auto run = runProgram(folder, "0\nlens.out\n" + FIRST_DESIGN + NO_ANALYSIS + "n\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.out.find("lens.out"), std::string::npos);
  EXPECT_EQ(readFile(folder.name("lens.out")), fixture("first_design.out"));
}

TEST(Session, FailedDesignSkipsPlotsAndAnalysis) {
  TempFolder folder;
  // No plot menu follows a design that does not converge, so the "n" here answers "Try Another
  // Design?" at once.
  const auto run = runWithReplyFile(folder, "lens.out\n1\n2.56\n10 10\n1\n2\n10\n1.5\nn\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  // The failure, the one line naming its cause, then the next question.
  const std::string failure =
      " Design Does not Converge\n"
      " Sample radius  10.500 lies beyond the sphere radius  10.000\n"
      " Try Another Design? ";
  EXPECT_NE(run.out.find(failure), std::string::npos) << run.out;
  // The plot menu's text never appears, which shows the plots and the analysis were skipped.
  EXPECT_EQ(run.out.find(" Plot 0)None,"), std::string::npos);
}

TEST(Session, OutOfRangePlotChoiceShowsTheMenuAgain) {
  TempFolder folder;
  // Choices 4 and -1 are out of range, so the menu is shown again after each; 0 then leaves it,
  // which makes three menus in all.
  const auto run =
      runWithReplyFile(folder, "lens.out\n" + FIRST_DESIGN + "4\n-1 7\n0\nn\nn\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  size_t menus = 0;
  // Searching again from one past each match counts every printed menu once.
  for (auto at = run.out.find(" Plot 0)None,"); at != std::string::npos;
       at = run.out.find(" Plot 0)None,", at + 1)) {
    ++menus;
  }
  EXPECT_EQ(menus, 3u);
}

TEST(Session, OnlyAnAnswerOfOneAsksForAReplyFile) {
  // Any answer other than 1, negative ones included, takes the console path.
  for (const char* answer : {"0", "2", "-1"}) {
    TempFolder folder;
    const auto run = runProgram(folder, std::string(answer) + "\nlens.out\n" + FIRST_DESIGN +
                                            NO_ANALYSIS + "n\n");
    ASSERT_EQ(run.status, 0) << answer << ": " << run.errors;
    // The output is checked to start with both prompts run together, so no question about a reply
    // file came between them.
    EXPECT_EQ(run.out.rfind(" Lens design; Enter 1 for file input  Enter output file name ", 0),
              0u)
        << answer;
    EXPECT_EQ(readFile(folder.name("lens.out")), fixture("first_design.out")) << answer;
  }
}

TEST(Session, PlotChoiceTakesTheFirstValueOfItsLine) {
  // Radiation-side face on a fresh page, then leave the menu.
  const std::string graph = "\n-12 12 6\n8 20 4\nface.plt\nRadius\nZ\nn\nn\n0 1\n2\nn\n0\n";
  // Each call runs in a fresh folder and uses EXPECT, not ASSERT, because the lambda returns the
  // plotted file.
  const auto plotted = [&](const std::string& choiceLine) {
    TempFolder folder;
    const auto run = runWithReplyFile(
        folder, "lens.out\n" + FIRST_DESIGN + choiceLine + graph + "n\nn\n");
    EXPECT_EQ(run.status, 0) << choiceLine << ": " << run.errors;
    return readFile(folder.name("face.plt"));
  };
  const std::string twoThenFive = plotted("2 5");
  ASSERT_FALSE(twoThenFive.empty());
  // "2 5" plotting the same file as "2", but a different one from "1", shows that the 5 is ignored
  // and the choice is not.
  EXPECT_EQ(twoThenFive, plotted("2"));
  EXPECT_NE(twoThenFive, plotted("1"));
}

struct BadInput {
  const char* what;
  std::string console;        // console input
  std::string replies;        // reply file, if any
  const char* channel;        // named in the message
  // When this is empty, the output file is not checked.
  const char* outputKeeps;    // text the output file still holds ("" = no output file)
};

TEST(Session, BadInputStopsWithAMessageNamingTheChannel) {
  // As these cases give it, channel 50 is the reply file, 66 the output file and 5 the console;
  // every case must end with status 2.
  const BadInput cases[] = {
      {"text where a number is expected", "1\nreplies.txt\n",
       "lens.out\n1\n2.56\n10 10\nabc\n", "channel 50", " Lens Dielectric Constant:         2.560"},
      {"reply file ending early", "1\nreplies.txt\n", "lens.out\n" + FIRST_DESIGN,
       "channel 50", "  1.0000E+01  1.0000E+01  1.2042E+01  1.1006E+01  2.2762E+00\n"},
      {"reply file that cannot be opened", "1\nmissing.txt\n", "", "channel 50", ""},
      {"output file that cannot be opened", "1\nreplies.txt\n", "no-such-folder/lens.out\n",
       "channel 66", ""},
      {"console ending early", "0\nlens.out\n1\n2.56\n", "", "channel 5",
       " Lens Dielectric Constant:         2.560"},
      {"text at the first question", "yes\n", "", "channel 5", ""},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    // The case with a missing reply file writes nothing, so its name cannot be opened.
    if (!c.replies.empty()) folder.file("replies.txt", c.replies);
    const auto run = runProgram(folder, c.console);
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_NE(run.errors.find(c.channel), std::string::npos) << c.what << ": " << run.errors;
    // Text written before the failure must still be in the output file.
    if (*c.outputKeeps) {
      EXPECT_NE(readFile(folder.name("lens.out")).find(c.outputKeeps), std::string::npos)
          << c.what;
    }
  }
}

TEST(Examples, TheExampleReplyFileRunsToTheEnd) {
  TempFolder folder;
  folder.file("first-lens.txt", readFile(std::string(LENS_EXAMPLES) + "/first-lens.txt"));
  // Apart from the "1" and the file's name, every reply comes from the example file; the run must
  // leave its output, .tor and .plt files filled.
  const auto run = runProgram(folder, "1\nfirst-lens.txt\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(readFile(folder.name("first-lens.out")).find(" Amplitude Taper Loss ="),
            std::string::npos);
  EXPECT_FALSE(readFile(folder.name("first-lens.tor")).empty());
  EXPECT_FALSE(readFile(folder.name("first-lens.plt")).empty());
}

}  // namespace
