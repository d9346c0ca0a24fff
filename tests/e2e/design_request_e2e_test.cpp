// What one design request changed for a user: defaults where a figure needs
// no option, a unit without a frequency, the report's list of files, and
// messages that say what to add.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_program.h"

namespace {

using lenstest::readFile;
using lenstest::runArguments;
using lenstest::TempFolder;

// Runs the program end to end, mostly on one inner-side lens, and checks what a single request
// yields: the default sampling step, a budget without the frequency figures when only a unit is
// given, a report that links every file the run wrote, and refusals that name what to add. Each
// run gets its own TempFolder, so no file left by one run can satisfy another's check. lineCount
// turns a written CSV into a count of lines for comparing tables.
const std::string LENS = "--side inner --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 1";

// Lines of a CSV file, its header included.
int lineCount(const std::string& text) {
  // Counts newline bytes, so a last line without a trailing newline is not counted.
  int lines = 0;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

TEST(DesignRequest, WithoutAStepTheLensIsSampledEveryHundredthOfTheRadius) {
  TempFolder folder;
  const auto run = runArguments(folder, "design " + LENS + " --csv lens.csv");
  ASSERT_EQ(run.status, 0) << run.errors;
  // Radius 10 sampled every 0.1 gives 0, 0.1, … 10, which is 101 samples.
  EXPECT_NE(run.out.find("Samples:                   101 (step 0.1)"), std::string::npos) << run.out;
  // 101 sample rows plus the header line give 102.
  EXPECT_EQ(lineCount(readFile(folder.name("lens.csv"))), 102);
  // The same lens with the step given is the same table.
  TempFolder stepped;
  // A second folder lets both runs write the same name, lens.csv, so the two tables can be
  // compared byte for byte.
  ASSERT_EQ(runArguments(stepped, "design " + LENS + " --step 0.1 --csv lens.csv").status, 0);
  EXPECT_EQ(readFile(stepped.name("lens.csv")), readFile(folder.name("lens.csv")));
}

TEST(DesignRequest, AUnitWithoutAFrequencyGivesTheBudgetWithoutTheFrequencyFigures) {
  struct Case {
    std::string arguments;
  };
  // Each request gives --unit but no --frequency, across a plain design, JSON with a report, and a
  // sweep.
  const Case cases[] = {{"design " + LENS + " --unit mm --feed cosq:40,-10"},
                        {"design " + LENS + " --unit mm --aperture 40,-10 --json - --report r.html"},
                        {"sweep --side inner --radius 10 --edge-distance 10 --edge-thickness 1 --unit mm"
                         " --feed cosq:40,-10 --vary eps=2,3 --csv -"}};
  for (const Case& c : cases) {
    TempFolder folder;
    const auto run = runArguments(folder, c.arguments);
    EXPECT_EQ(run.status, 0) << c.arguments << "\n" << run.errors;
    EXPECT_EQ(run.errors.find("internal error"), std::string::npos) << run.errors;
    // A figure that needs the frequency but is computed anyway would show up here as "nan" on
    // standard output.
    EXPECT_EQ(run.out.find("nan"), std::string::npos) << run.out;
  }
  TempFolder folder;
  // The first case again, to check that the budget still prints while the frequency figures are
  // marked as left out.
  const auto run = runArguments(folder, "design " + LENS + " --unit mm --feed cosq:40,-10");
  EXPECT_NE(run.out.find("Total efficiency:"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("left out"), std::string::npos) << run.out;
}

TEST(DesignRequest, TheReportListsEveryFileOfTheRun) {
  TempFolder folder;
  const auto run = runArguments(folder, "design " + LENS +
                                            " --aperture 40,-10 --unit mm --frequency 30 --theta-step 0.5"
                                            " --csv lens.csv --pattern cuts.csv --pattern-svg cuts.svg --report r.html");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string page = readFile(folder.name("r.html"));
  for (const char* file : {"lens.csv", "cuts.csv", "cuts.svg"}) {
    // Each link is relative, "./" plus the name given on the command line.
    EXPECT_NE(page.find(std::string("<a href=\"./") + file + "\">"), std::string::npos) << file;
  }
}

TEST(DesignRequest, MessagesSayWhatToAdd) {
  const std::string optimize = "optimize --side inner --eps 2.56 --radius 10 --edge-thickness 1 --aperture 60,-10"
                               " --frequency 30 --unit mm --free edge-distance=20:60 --maximize gain ";
  struct Case {
    std::string arguments;
    std::string line;
  };
  // The last case gives --eps with no value, which brings the usage line rather than a message
  // about one option.
  const Case cases[] = {
      {optimize + "--constraint 'sidelobe<=-20'",
       "got 'sidelobe' (the far-field figures need --patterns, with --frequency and --unit)"},
      {"sweep --side inner --eps 2.56 --radius 10 --edge-thickness 1 --aperture 60,-10 --vary edge-distance=8,9"
       " --vary frequency=10,20",
       "lensdesign: --vary: frequency needs --unit, the unit of the design's lengths"},
      {"design " + LENS + " --radius 12", "lensdesign: --radius: given once is expected, got it 2 times"},
      {"design " + LENS + " --name 'a\tb'",
       "lensdesign: --name: a text of 1 to 200 printable characters is expected, got 'a\\x09b'\n"},
      {"design " + LENS + " --material ''", "lensdesign: --material: a text of 1 to 200 printable characters"},
      {"design " + LENS + " --tolerance 0", "lensdesign: --tolerance: a number above 0 is expected, got '0'"},
      {"design " + LENS + " --eps", "Usage: lensdesign [--replies FILE] [--svg] | svg FILE.plt... [-o DIR] | "
                                    "design ... | sweep ... | optimize ... | pattern ...;"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const auto run = runArguments(folder, c.arguments);
    EXPECT_EQ(run.status, 64) << c.arguments;
    EXPECT_NE(run.errors.find(c.line), std::string::npos) << c.arguments << "\n" << run.errors;
    // An empty folder shows that a refused request writes nothing at all.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << c.arguments;
  }
}

}  // namespace
