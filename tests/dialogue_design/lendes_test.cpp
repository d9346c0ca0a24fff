/*
 * Drives LENDES through runLendes with scripted replies and checks its output file and console
 * against fixtures and hand-worked table rows. Each table row gives z1, r1, z2, r2 and the path
 * length; OneSampleFillsOneEntry and ProfileMirrorsEverySampleAboutTheAxis tie these columns to
 * the profile entries. The tests cover flat and spherical faces on either side, the mirrored
 * profile, designs that fail and the state they leave, and replies refused and asked again. The
 * last group checks the console lines that explain a failure, which never reach the output file.
 */
#include "dialogue_design/lendes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "lendes_run.h"

namespace {

using lenstest::readFile;
using dialogue_design_test::runLendes;

// LENS_FIXTURES is a path supplied from outside this file, as a macro.
const std::string FIXTURES = LENS_FIXTURES "/dialogue_design/";

// Replies for the flat inner face of the worked example, step h.
std::string flatInner(const std::string& step) {
  // Side 1, dielectric constant 2.56, radius and distance 10, a flat surface (type 1), the given
  // step, then "n" to the export question.
  return "1\n2.56\n10 10\n1\n1\n" + step + "\nn\n";
}

int count(const std::string& text, const std::string& part) {
  int found = 0;
  // The search resumes one character past each hit, so overlapping occurrences are counted too.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

// The rows of the table: the 61-character lines after the header's blank line.
std::vector<std::string> rows(const std::string& text) {
  std::vector<std::string> found;
  const auto header = text.find("Path Len\n\n");
  if (header == std::string::npos) return found;
  // The search starts just past "Path Len\n\n", 10 characters after its start. The first line that
  // is not exactly 61 characters long ends the table, whether it is a blank line or a message.
  for (auto start = header + 10; start < text.size();) {
    const auto end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    if (line.size() != 61) break;
    found.push_back(line);
    start = end + 1;
  }
  return found;
}

std::string firstRow(const std::string& text) {
  const auto all = rows(text);
  // Returns an empty string when there is no table, so a case expecting "" asserts that no rows
  // were written.
  return all.empty() ? "" : all.front();
}

std::string lastRow(const std::string& text) {
  const auto all = rows(text);
  return all.empty() ? "" : all.back();
}

TEST(LENDES, FlatInnerFaceWritesTheWholeTable) {
  const auto run = runLendes(flatInner("1"));
  const std::string expected = readFile(FIXTURES + "flat_inner_output.txt");
  EXPECT_EQ(run->outputFile, expected);
  // The fixture holds the values worked out by hand for this lens.
  EXPECT_NE(expected.find(" Center Thickness:                       7.904\n"), std::string::npos);
  EXPECT_EQ(firstRow(expected), "   1.0000E+01  0.0000E+00  1.9570E+01  0.0000E+00  9.5702E+00");
  EXPECT_EQ(lastRow(expected), "   1.0000E+01  1.0000E+01  1.2042E+01  1.1006E+01  2.2762E+00");
  // A step of 1 over radius 10 gives samples at r = 0, 1, …, 10, which is 11 rows.
  EXPECT_EQ(rows(expected).size(), 11u);
  EXPECT_EQ(run->profile.N, 11);
  EXPECT_EQ(run->profile.FAIL, 0);
}

TEST(LENDES, ReplyFileModeEchoesEveryReplyOnTheConsole) {
  const auto run = runLendes("", flatInner("1"));
  EXPECT_EQ(run->console, readFile(FIXTURES + "flat_inner_console.txt"));
  EXPECT_EQ(run->outputFile, readFile(FIXTURES + "flat_inner_output.txt"));
}

TEST(LENDES, WorkedDesigns) {
  struct Case {
    const char* name;
    std::string replies;
    const char* sphereLine;  // on the console and in the file, or "" for none
    int32_t N, FAIL, surfaceType;
    const char* first;
    const char* last;
  };
  // A centre at 15 with the rim at (10,10) gives a sphere radius of sqrt(10² + 5²) = 11.180. A
  // centre at 10 gives a radius of 10, so step 1.5 reaches r = 10.5 at sample 8 and fails there.
  // Dielectric constant 9 (index 3) fails on the axis before any row is written. A step of 20
  // leaves only the axis sample.
  const Case cases[] = {
      {"flat outer face", "2\n2.56\n10 10\n1\n1\n2\nn\n", "", 6, 0, 1,
       "   4.2984E-01  0.0000E+00  1.0000E+01  0.0000E+00  9.5702E+00",
       "   8.2726E+00  1.0000E+01  1.0000E+01  1.0000E+01  1.7274E+00"},
      {"inner sphere centred beyond the rim", "1\n2.56\n10 10\n1\n2\n15\n2\nn\n",
       " Convex Sphere Radius:            11.180\n", 6, 0, 3,
       "   3.8197E+00  0.0000E+00  1.3390E+01  0.0000E+00  9.5702E+00",
       "   1.0000E+01  1.0000E+01  1.2008E+01  8.9738E+00  2.2550E+00"},
      {"inner sphere centred at the rim, last sample beyond it",
       "1\n2.56\n10 10\n1\n2\n10\n1.5\n", " Concave Sphere Radius:           10.000\n", 8, 1, 2,
       "   2.0000E+01  0.0000E+00  2.9570E+01  0.0000E+00  9.5702E+00",
       "   1.4359E+01  9.0000E+00  1.6875E+01  1.1496E+01  3.5443E+00"},
      {"index 3 fails on the axis", "1\n9\n10 10\n1\n1\n1\n", "", 11, 1, 1, "", ""},
      {"one sample for a step beyond the radius", flatInner("20"), "", 1, 0, 1,
       "   1.0000E+01  0.0000E+00  1.9570E+01  0.0000E+00  9.5702E+00",
       "   1.0000E+01  0.0000E+00  1.9570E+01  0.0000E+00  9.5702E+00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = runLendes(c.replies);
    EXPECT_EQ(run->profile.N, c.N);
    EXPECT_EQ(run->profile.FAIL, c.FAIL);
    EXPECT_EQ(run->half.surfaceType, c.surfaceType);
    EXPECT_EQ(firstRow(run->outputFile), c.first);
    EXPECT_EQ(lastRow(run->outputFile), c.last);
    EXPECT_EQ(firstRow(run->console), c.first);
    // With no sphere line expected, the shared suffix " Sphere Radius:" must not appear at all,
    // which rules out both the concave and the convex wording.
    const std::string sphereLine = *c.sphereLine ? c.sphereLine : " Sphere Radius:";
    EXPECT_EQ(count(run->console, sphereLine), *c.sphereLine ? 1 : 0);
    EXPECT_EQ(count(run->outputFile, sphereLine), *c.sphereLine ? 1 : 0);
    const bool failed = c.FAIL == 1;
    const std::string failure = " Design Does not Converge\n";
    EXPECT_EQ(count(run->console, failure), failed ? 1 : 0);
    // Only a failed design's output file ends with the non-convergence line.
    EXPECT_EQ(run->outputFile.size() >= failure.size() &&
                  run->outputFile.compare(run->outputFile.size() - failure.size(),
                                          failure.size(), failure) == 0,
              failed);
    // The export question is asked only after a design converges.
    EXPECT_EQ(count(run->console, " Write CHAMP tor file of design? \n"), failed ? 0 : 1);
  }
}

TEST(LENDES, OneSampleFillsOneEntry) {
  const auto run = runLendes(flatInner("20"));
  ASSERT_EQ(run->profile.N, 1);
  EXPECT_EQ(rows(run->outputFile).size(), 1u);
  // The single axis sample occupies entry 1, which is both the centre and the whole table.
  EXPECT_EQ(run->profile.R1(1), 0.0f);
  EXPECT_EQ(run->profile.Z1(1), 10.0f);
  EXPECT_EQ(run->profile.R2(1), 0.0f);
  EXPECT_NEAR(run->profile.Z2(1), 19.5702f, 1e-4f);
}

TEST(LENDES, ProfileMirrorsEverySampleAboutTheAxis) {
  const auto run = runLendes(flatInner("1"));
  const dialogue_design::LensProfile& p = run->profile;
  const dialogue_design::HalfTables& half = run->half;
  ASSERT_EQ(p.N, 11);
  EXPECT_EQ(p.epsilon, 2.56f);
  EXPECT_EQ(p.R, 10.0f);
  EXPECT_EQ(p.D, 10.0f);
  EXPECT_EQ(half.side, 1);
  EXPECT_EQ(half.surfaceType, 1);
  // The half tables run 1..N outward from the axis. The profile holds 2N-1 entries, with the axis
  // at N, sample i at N+i-1 and its mirror at N-i+1 with negated radii. For N = 11 and i = 11
  // these are entries 21 and 1.
  for (int32_t i = 1; i <= p.N; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(half.r1(i), static_cast<float>(i - 1));
    EXPECT_EQ(p.R1(p.N + i - 1), half.r1(i));
    EXPECT_EQ(p.Z1(p.N + i - 1), half.z1(i));
    EXPECT_EQ(p.R2(p.N + i - 1), half.r2(i));
    EXPECT_EQ(p.Z2(p.N + i - 1), half.z2(i));
    EXPECT_EQ(p.R1(p.N - i + 1), -half.r1(i));
    EXPECT_EQ(p.Z1(p.N - i + 1), half.z1(i));
    EXPECT_EQ(p.R2(p.N - i + 1), -half.r2(i));
    EXPECT_EQ(p.Z2(p.N - i + 1), half.z2(i));
  }
  // For i = 1 both mirror formulas land on entry N, and the radius stored there must be +0, not
  // the -0 of the negated copy.
  EXPECT_FALSE(std::signbit(p.R1(p.N))) << "the axis entry keeps an unnegated radius";
  // Entries 21 and 1 hold the last row's z2 and its r2 negated, as shown in the fixture.
  EXPECT_NEAR(p.Z2(2 * p.N - 1), 12.042f, 1e-3f);
  EXPECT_NEAR(p.R2(1), -11.006f, 1e-3f);
}

TEST(LENDES, FailedDesignKeepsTheSamplesBeforeTheFailure) {
  const auto run = runLendes("1\n2.56\n10 10\n1\n2\n10\n1.5\n");
  const dialogue_design::LensProfile& p = run->profile;
  ASSERT_EQ(p.N, 8);
  EXPECT_EQ(p.FAIL, 1);
  // Failing at sample 8 keeps 7 samples while N counts 8. Entries 14 and 2 therefore hold sample 7
  // (r = 9), and entry 15 = N+8-1 stays 0.
  EXPECT_EQ(run->half.r1(7), 9.0f);
  EXPECT_EQ(p.R1(14), 9.0f);
  EXPECT_EQ(p.R1(2), -9.0f);
  EXPECT_EQ(p.R1(15), 0.0f) << "the failing rim sample is not stored";
}

// One session runs a failing design (dielectric constant 9) and then the flat inner one. The
// second must reset FAIL, and the output file must end with exactly the fixture, after two
// headings.
TEST(LENDES, EveryDesignStartsWithoutFailure) {
  lenstest::TempFolder folder;
  std::istringstream in("1\n9\n10 10\n1\n1\n1\n" + flatInner("1"));
  std::ostringstream out;
  records::Channels channels(in, out);
  records::ReplyReader replies(channels);
  channels.openWrite(records::OUTPUT_FILE, (folder.path() / "output.txt").string());
  records::DialogueIo io(channels, replies);
  auto result = std::make_unique<dialogue_design::DesignResult>();
  dialogue_design::LENDES(io, *result);
  EXPECT_EQ(result->profile.FAIL, 1);
  EXPECT_FALSE(result->converged());
  dialogue_design::LENDES(io, *result);
  EXPECT_EQ(result->profile.FAIL, 0);
  EXPECT_TRUE(result->converged());
  EXPECT_EQ(result->profile.N, 11);
  channels.close(records::OUTPUT_FILE);
  const std::string file = readFile(folder.name("output.txt"));
  EXPECT_EQ(count(file, " Spherical or Flat Surface Lens Design\n"), 2);
  EXPECT_EQ(file.substr(file.size() - readFile(FIXTURES + "flat_inner_output.txt").size()),
            readFile(FIXTURES + "flat_inner_output.txt"));
}

TEST(LENDES, StepsGivingNoSamplesOrTooManyAreAskedAgain) {
  // 0.001 gives 10001 samples, 0 an unbounded count, -1 and -0.5 fewer than one.
  const auto run = runLendes(flatInner("0.001\n0\n-1\n-0.5\n1"));
  const std::string stepQuestion =
      " Center Thickness:                       7.904\n Enter Design Radial Step Size ";
  // The thickness line is printed again before each of the five step questions.
  EXPECT_EQ(count(run->console, stepQuestion), 5);
  EXPECT_EQ(run->profile.N, 11);
  EXPECT_EQ(run->outputFile, readFile(FIXTURES + "flat_inner_output.txt"))
      << "the file shows only the design made";
}

TEST(LENDES, SidesAndSurfaceTypesOutsideTheChoicesAreAskedAgain) {
  // Sides 3, 0 and -2 are refused before 1, giving four side prompts. Surface types 3 and 0 are
  // refused before 1, giving three surface prompts. The heading appears only once, so each refusal
  // re-asks only its own question.
  const auto run = runLendes("3\n0\n-2\n1\n2.56\n10 10\n1\n3\n0\n1\n1\nn\n");
  EXPECT_EQ(count(run->console, " Spherical or Flat Surface Lens Design\n"), 1);
  EXPECT_EQ(count(run->console, " Enter specify 1 inner, 2 outer surface "), 4);
  EXPECT_EQ(count(run->console, " Enter Specified Surface: 1)Flat, 2)Spherical "), 3);
  EXPECT_EQ(run->outputFile, readFile(FIXTURES + "flat_inner_output.txt"));
}

TEST(LENDES, SphereRadiusLineNamesTheFaceAsSeenFromItsSide) {
  struct Case {
    int32_t side;
    const char* centre;
    int32_t surfaceType;
    const char* line;
  };
  // The rim is at (10,10), so a centre 5 below or above it gives a sphere radius of sqrt(10² + 5²)
  // = 11.180 every time. Swapping the side from 1 to 2 flips the concave and convex wording, while
  // surfaceType follows the centre alone.
  const Case cases[] = {
      {1, "5", 2, " Concave Sphere Radius:           11.180\n"},
      {1, "15", 3, " Convex Sphere Radius:            11.180\n"},
      {2, "5", 2, " Convex Sphere Radius:            11.180\n"},
      {2, "15", 3, " Concave Sphere Radius:           11.180\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.side) + " " + c.centre);
    const auto run = runLendes(std::to_string(c.side) + "\n2.56\n10 10\n1\n2\n" + c.centre +
                               "\n20\nn\n");
    EXPECT_EQ(run->half.surfaceType, c.surfaceType);
    EXPECT_EQ(run->half.side, c.side);
    const std::string centreLine =
        std::string(" Distance from Feed to Sphere Center: ") + (c.centre[0] == '5' ? "   5.000\n" : "  15.000\n");
    EXPECT_NE(run->outputFile.find(centreLine + c.line + " Center Thickness:"), std::string::npos);
    EXPECT_EQ(count(run->console, c.line), 1);
  }
}

TEST(LENDES, UnphysicalLensesEndWithTheFailureMessage) {
  struct Case {
    const char* name;
    std::string replies;
    const char* fileShows;
  };
  // Dielectric constant 1 makes the thickness infinite and a negative one makes it NaN. A centre
  // at -1e30 overflows the 8-character field and prints as stars.
  const Case cases[] = {
      {"dielectric constant 1", "1\n1\n10 10\n1\n1\n1\n",
       " Center Thickness:                    Infinity\n"},
      {"negative dielectric constant", "2\n-4\n10 10\n1\n1\n1\n",
       " Center Thickness:                         NaN\n"},
      // Slashes leave every value 0: a one-sample lens whose face passes through the feed.
      {"face through the feed", "1\n/\n/\n/\n1\n1\n",
       " Lens Radius:                            0.000\n"},
      {"sphere centre far away", "1\n2.56\n10 10\n1\n2\n-1e30\n1\n",
       " Distance from Feed to Sphere Center: ********\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = runLendes(c.replies);
    EXPECT_EQ(run->profile.FAIL, 1);
    EXPECT_NE(run->outputFile.find(c.fileShows), std::string::npos) << run->outputFile;
    EXPECT_EQ(count(run->console, " Design Does not Converge\n"), 1);
  }
}

TEST(LENDES, ExportQuestionIsAFullLineFollowedByItsAnswer) {
  // The console holds nothing after the answer: LENDES must not read on.
  const auto run = runLendes(flatInner("1"));
  const std::string question = " Write CHAMP tor file of design? \n";
  ASSERT_GE(run->console.size(), question.size());
  // Console replies are not echoed, so the console ends on the question line itself. Any further
  // prompt would show up after it.
  EXPECT_EQ(run->console.substr(run->console.size() - question.size()), question);
}

}  // namespace

namespace {

// The console lines after the table that say why a lens cannot be built or
// could not be designed; the output file never shows them.
TEST(LENDES, SaysWhyADesignCannotBeBuiltOrDesigned) {
  struct Case {
    const char* name;
    std::string replies;
    const char* after;  // what follows the last table row on the console
  };
  // An inner sphere centred at z = 15 through the rim (10, 10): the cosine of
  // incidence (15 w - 125) / (L1 Rs), w = sqrt(125 - r^2), turns negative
  // beyond r = sqrt(125 - (125/15)^2) = 7.45.
  const Case cases[] = {
      {"inner sphere, step 2", "1\n2.56\n10 10\n1\n2\n15\n2\nn\n",
       " Feed-side face is hidden from the feed beyond radius   8.000\n"
       " Write CHAMP tor file of design? \n"},
      {"inner sphere, step 0.5", "1\n2.56\n10 10\n1\n2\n15\n0.5\nn\n",
       " Feed-side face is hidden from the feed beyond radius   7.500\n"
       " Write CHAMP tor file of design? \n"},
      // A concave outer face: the feed angle of the synthesised inner face
      // falls from row 9 (8.7841 at 14.928) to row 10 (9.7601 at 16.611).
      {"outer sphere beyond the rim", "2\n2.56\n10 20\n1\n2\n25\n1\nn\n",
       " Feed-side face is hidden from the feed beyond radius   9.760\n"
       " Write CHAMP tor file of design? \n"},
      {"flat inner face", flatInner("1"), " Write CHAMP tor file of design? \n"},
      {"flat outer face", "2\n2.56\n10 10\n1\n1\n2\nn\n", " Write CHAMP tor file of design? \n"},
      // On the axis the correction multiplies the residual by 2 - n each time.
      {"index 3", "1\n9\n10 10\n1\n1\n1\n",
       " Design Does not Converge\n"
       " The design iteration cannot converge for dielectric constant 9\n"},
      {"index 1", "2\n1\n10 10\n1\n1\n1\n",
       " Design Does not Converge\n"
       " The design iteration cannot converge for dielectric constant 1\n"},
      {"index near 1", "1\n1.0001\n10 10\n1\n1\n1\n",
       " Design Does not Converge\n"
       " The design iteration converges too slowly for dielectric constant 1.0001\n"},
      // The inner face would have to lie behind the feed: z1 = D - Tc < 0.
      {"outer face too wide", "2\n2.56\n30 10\n1\n1\n3\n",
       " Design Does not Converge\n"
       " The design iteration cannot converge at sample radius   0.000\n"},
      {"sample beyond the sphere", "1\n2.56\n10 10\n1\n2\n10\n1.5\n",
       " Design Does not Converge\n"
       " Sample radius  10.500 lies beyond the sphere radius  10.000\n"},
      {"dielectric constant 0", "1\n/\n/\n/\n1\n1\n",
       " Design Does not Converge\n"
       " The design iteration cannot converge for dielectric constant 0\n"},
      {"face through the feed: no cause told", "1\n2.56\n/\n1\n1\n1\n",
       " Design Does not Converge\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = runLendes(c.replies);
    // Table rows hold five numbers with an E; the hidden-face line has as
    // many characters as a row but no E.
    std::vector<std::string> all;
    // The hidden-face line is also 61 characters long, so rows() includes it. Counting five E's
    // keeps only the true table rows.
    for (const std::string& row : rows(run->console)) {
      if (std::count(row.begin(), row.end(), 'E') == 5) all.push_back(row);
    }
    // When no row was written, the tail is taken after the last table header instead.
    const std::string last = all.empty() ? "Path Len\n\n" : all.back() + "\n";
    const auto at = run->console.rfind(last);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(run->console.substr(at + last.size()), c.after);
    // None of the explanations, whether a hidden face, an iteration failure or a sample beyond the
    // sphere, may reach the output file.
    EXPECT_EQ(run->outputFile.find("hidden"), std::string::npos);
    EXPECT_EQ(run->outputFile.find("iteration"), std::string::npos);
    EXPECT_EQ(run->outputFile.find("beyond the sphere"), std::string::npos);
  }
}

TEST(LENDES, ResultHoldsTheFailureAndWhereItHappened) {
  const auto run = runLendes("1\n2.56\n10 10\n1\n2\n10\n1.5\n");
  const dialogue_design::DesignResult& result = run->result;
  ASSERT_TRUE(result.failure.has_value());
  // The failure is recorded at sample 8, radius 10.5. N counts that sample, while traced counts
  // only the 7 completed before it.
  EXPECT_EQ(result.failure->sample, 8);
  EXPECT_EQ(result.failure->radius, 10.5f);
  EXPECT_EQ(result.failure->cause, dialogue_design::FailureCause::BeyondSphere);
  EXPECT_EQ(result.traced, 7);
  EXPECT_EQ(result.N, 8);
  EXPECT_EQ(result.h, 1.5f);
  // The replies end after the step, and a failed design is never asked the export question, so
  // exportWanted stays false.
  EXPECT_FALSE(result.exportWanted);

  // The "y" reply sets exportWanted, but writing the export is left to the caller.
  const auto built = runLendes("1\n2.56\n10 10\n1\n1\n1\ny\n");
  EXPECT_TRUE(built->result.converged());
  EXPECT_TRUE(built->result.exportWanted) << "the export itself is the main loop's";
  EXPECT_EQ(built->result.traced, 11);
  EXPECT_NEAR(built->result.derived.Tc, 7.904f, 5e-4f);
  // These match the thickness line (7.904) and the last column of the final table row (2.2762).
  EXPECT_NEAR(built->result.pathLength(11), 2.2762f, 1e-4f);
}

}  // namespace
