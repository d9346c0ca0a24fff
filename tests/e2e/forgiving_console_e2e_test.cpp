// Typing mistakes at the console are explained and asked again; the same
// mistakes in a reply file stop the run at their line.
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace {

using lenstest::readFile;
using lenstest::runProgram;
using lenstest::runWithReplyFile;
using lenstest::TempFolder;

// Each mistake below is refused and its question asked again, so the file must still match the
// fixture that clean replies give; for example, "1.5" is refused and the following "1" answers the
// face.
TEST(ForgivingConsole, TyposAtThreeQuestionsLeaveTheSameOutputFile) {
  TempFolder folder;
  // The first reply, 0, keeps the replies at the console, and lens.out names the output file.
  const auto run = runProgram(folder,
                              "0\nlens.out\n"
                              "1.5\n1\n"            // a decimal point in an integer
                              "abc\n2.56\n"         // letters for a number
                              "10 1e39\n10 10\n"    // a number out of range
                              "1\n1\n1\nn\n"
                              "0,5\n"               // more values than the question takes
                              "n\nn\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(readFile(folder.name("lens.out")),
            readFile(std::string(LENS_FIXTURES) + "/e2e/first_design.out"));
  // Each entry joins the refusal to the prompt printed right after it, so finding the whole string
  // shows the same question came back.
  const char* const explained[] = {
      " '1.5' is not a whole number (the specified face, 1 or 2); please answer again\n"
      " Enter specify 1 inner, 2 outer surface ",
      " 'abc' is not a number (the lens dielectric constant); please answer again\n"
      " Enter Lens Dielectric Constant ",
      " '1e39' is beyond the largest real (the lens radius and the edge distance from the feed);"
      " please answer again\n Enter Lens Radius, Edge Dist. from Feed ",
      " Read 0; ignored: 5\n",
  };
  for (const char* line : explained) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
}

TEST(ForgivingConsole, TheEndOfTheConsoleIsStillAnError) {
  TempFolder folder;
  // The refused "abc" leaves the dielectric question open, and the input ends there: unlike a
  // typo, this stops the run with status 2 and names channel 5.
  const auto run = runProgram(folder, "0\nlens.out\n1\nabc\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors,
            "lensdesign: input/output error: end of console input while a reply was expected "
            "(the lens dielectric constant) (channel 5)\n");
}

TEST(ReplyFileErrors, NameTheFileTheLineAndWhatWasExpected) {
  TempFolder folder;
  const auto run = runWithReplyFile(folder, "lens.out\n1\n# comment\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors,
            "lensdesign: replies.txt line 3: '#' is not a number (the lens dielectric constant) "
            "(channel 50)\n");
  const auto early = runWithReplyFile(folder, "lens.out\n1\n2.56\n");
  EXPECT_EQ(early.errors,
            "lensdesign: replies.txt line 4: end of the reply file while a reply was expected "
            "(the lens radius and the edge distance from the feed) (channel 50)\n");
}

TEST(ReplyFileErrors, CommentsAfterTheValuesStaySilent) {
  TempFolder folder;
  const auto run = runWithReplyFile(folder,
                                    "lens.out\n1   the specified face\n2.56 dielectric\n"
                                    "10 10 radius and edge distance\n1\n1\n1\nn\n0\nn\nn\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  // Words after the values in a reply file pass without the "ignored" note the console prints.
  EXPECT_EQ(run.out.find("ignored"), std::string::npos);
  EXPECT_EQ(readFile(folder.name("lens.out")),
            readFile(std::string(LENS_FIXTURES) + "/e2e/first_design.out"));
}

}  // namespace
