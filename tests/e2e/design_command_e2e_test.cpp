// The design command through the built program: its CSV against the dialogue's
// printed table, its files through outside checks, the numbers it reads, and
// every refusal of a bad command line in one table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lens/csv_faces.h"
#include "lens/snell_trace.h"
#include "run_program.h"
#include "temp_folder.h"

namespace {

using lenstest::CommandRun;
using lenstest::runArguments;
using lenstest::readFile;
using lenstest::TempFolder;

// When the text has no newline, find gives npos and substr returns the whole text, so a one-line
// output is its own first line.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Rows of the dialogue's design table: five E12.4 numbers each.
std::vector<std::vector<std::string>> dialogueRows(const std::string& output) {
  // The whole line must match: one leading space, then five fields, each padded by at least one
  // space, with an optional minus, one digit, a point, four digits, E, a sign and two exponent
  // digits. Prompts, headers and blank lines fail the match and are skipped.
  static const std::regex row(R"(^ ( +-?\d\.\d{4}E[+-]\d\d){5}$)");
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    // regex_match rather than regex_search, so a line holding the numbers among other text does
    // not count as a row.
    if (!std::regex_match(line, row)) continue;
    std::istringstream fields(line);
    // The regex has already ensured exactly five whitespace-separated tokens, so five reads fill
    // the vector with no leftovers or gaps.
    std::vector<std::string> values(5);
    for (auto& value : values) fields >> value;
    rows.push_back(values);
  }
  return rows;
}

// Half a unit of the last printed digit of an E12.4 field.
double halfUnit(const std::string& printed) {
  // The exponent is read after the 'E'; stoi accepts its sign. For "1.2345E+01" the exponent is 1,
  // the last digit is worth 1e-4 × 10 = 0.001, and half of that, 5e-4, is returned.
  const int exponent = std::stoi(printed.substr(printed.find('E') + 1));
  return 0.5e-4 * std::pow(10.0, exponent);
}

// One lens described twice: as dialogue replies, and as design options that give it no thickness.
// The numbers epsilon, R, D and T derive the matching centre thickness.
struct WorkedDesign {
  const char* name;
  // Flat entries answer the surface question with 1 and go straight to the step. Spherical entries
  // answer 2, then give the centre, then the step.
  const char* replies;  // side, dielectric constant, R D, T, surface (and centre), step
  const char* options;  // the same lens but its thickness
  double epsilon, R, D, T;
};

// Every step divides the radius exactly (10/1, 10/2, 10/0.25, 10/1, 8/0.5). This keeps the
// dialogue's row count equal to the CSV's, which the test asserts.
const WorkedDesign WORKED[] = {
    {"flat inner face", "1\n2.56\n10 10\n1\n1\n1\n",
     "--side inner --eps 2.56 --radius 10 --edge-distance 10 --step 1", 2.56, 10, 10, 1},
    {"flat outer face", "2\n2.56\n10 10\n1\n1\n2\n",
     "--side outer --eps 2.56 --radius 10 --edge-distance 10 --step 2", 2.56, 10, 10, 1},
    {"flat inner face, fine step", "1\n4\n10 15\n0.5\n1\n0.25\n",
     "--side inner --eps 4 --radius 10 --edge-distance 15 --step 0.25", 4, 10, 15, 0.5},
    {"spherical outer face", "2\n2.56\n10 12\n0.5\n2\n0\n1\n",
     "--side outer --eps 2.56 --radius 10 --edge-distance 12 --surface sphere --center 0 --step 1", 2.56, 10,
     12, 0.5},
    {"concave inner face", "1\n3\n8 10\n1\n2\n5\n0.5\n",
     "--side inner --eps 3 --radius 8 --edge-distance 10 --surface sphere --center 5 --step 0.5", 3, 8, 10, 1},
};

// The dialogue's T sets the common optical path P = F + n T; on the axis
// (n - 1) t0 + D = P whatever the faces, so the design command gets the same
// lens from that centre thickness.
std::string sameLensThickness(const WorkedDesign& worked) {
  // The refractive index is the square root of the dielectric constant; for 2.56 it is 1.6.
  const double n = std::sqrt(worked.epsilon);
  // hypot(R, D) is the feed-to-rim distance F. Worked for the first entry: hypot(10, 10) =
  // 14.1421356, plus 1.6 × 1 gives a path of 15.7421356.
  const double path = std::hypot(worked.R, worked.D) + n * worked.T;
  char text[64];
  // Continuing that example, (15.7421356 − 10) / 0.6 ≈ 9.5702. %.17g prints enough digits for the
  // command to read back the same double, and the leading space lets the result append to the
  // options.
  std::snprintf(text, sizeof text, " --center-thickness %.17g", (path - worked.D) / (n - 1.0));
  return text;
}

// Each printed value agrees with the CSV to its printed digits, allowing for
// the dialogue's own convergence: its path residual of up to 1e-4 moves its
// values by up to 1e-4/(n-1). Every step divides the radius, so the dialogue's
// last sample lies on the rim too.
TEST(DesignCommand, CsvAgreesWithTheDialoguesPrintedTable) {
  for (const auto& worked : WORKED) {
    SCOPED_TRACE(worked.name);
    TempFolder folder;
    // The reply file names lens.out as the dialogue's output, then gives the worked replies. The
    // printed table is read back from that file, not from standard output.
    const auto session = lenstest::runWithReplyFile(
        folder, std::string("lens.out\n") + worked.replies + "n\n0\nn\nn\n");
    // A failed dialogue stops this worked design only. SCOPED_TRACE names it, and the loop's other
    // designs still run.
    ASSERT_EQ(session.status, 0) << session.errors;
    const auto printed = dialogueRows(readFile(folder.name("lens.out")));
    ASSERT_FALSE(printed.empty());

    // This runs in the same folder as the dialogue, so lens.out and table.csv sit side by side.
    const auto run = runArguments(folder, std::string("design ") + worked.options + sameLensThickness(worked) + " --csv table.csv");
    ASSERT_EQ(run.status, 0) << run.errors << run.out;
    std::string header;
    const auto rows = lenstest::readCsv(readFile(folder.name("table.csv")), header);
    // Equal counts need the dialogue's last sample on the rim, which the dividing steps guarantee.
    ASSERT_EQ(rows.size(), printed.size());
    // For n = 1.6 this is 1e-4 / 0.6 ≈ 1.67e-4. It grows as the dielectric constant nears 1,
    // because the path residual moves the faces more.
    const double convergence = 1e-4 / (std::sqrt(worked.epsilon) - 1.0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      for (std::size_t k = 0; k < 5; ++k) {
        const double value = std::stod(printed[i][k]);
        // The tolerance adds the printing error to the convergence error. For a printed
        // 9.5702E+00, that is 5e-5 + 1.67e-4.
        EXPECT_NEAR(rows[i][k], value, halfUnit(printed[i][k]) + convergence)
            << "row " << i + 1 << " column " << k + 1 << " printed " << printed[i][k];
      }
    }
  }
}

// Silicon, alumina and foam through the program: the CSV file's faces bring
// every ray out parallel with equal optical paths (a trace of the test's own).
TEST(DesignCommand, LensesBeyondTheDialogueFocus) {
  // The dielectric constant appears twice: in the options and as a number, so the trace can use
  // the refractive index.
  struct Case {
    const char* options;
    double epsilon, radius;
  };
  const Case cases[] = {
      {"--side inner --eps 11.7 --radius 10 --edge-distance 10 --edge-thickness 1", 11.7, 10},
      {"--side outer --eps 9.8 --radius 10 --edge-distance 10 --edge-thickness 1", 9.8, 10},
      {"--side inner --eps 1.1 --radius 10 --edge-distance 40 --edge-thickness 1", 1.1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TempFolder folder;
    // 1001 samples give a trace fine enough that path spread and exit angle reflect the design,
    // not the sampling.
    const auto run = runArguments(folder, "design " + std::string(c.options) + " --samples 1001 --csv lens.csv");
    ASSERT_EQ(run.status, 0) << run.errors;
    // The summary reports the sample count in a fixed-width column. The exact spacing is part of
    // the check.
    EXPECT_NE(run.out.find("  Samples:                   1001"), std::string::npos) << run.out;
    std::string header;
    const auto rows = lenstest::readCsv(readFile(folder.name("lens.csv")), header);
    ASSERT_EQ(rows.size(), 1001u);
    const auto feedFace = lenstest::feedFaceOf(rows);
    const auto radiationFace = lenstest::radiationFaceOf(rows);
    // The plane lies one unit beyond the largest third-column value of any row, so each traced ray
    // ends past the lens. Its paths are compared at a common place.
    double plane = 0.0;
    for (const auto& row : rows) plane = std::max(plane, row[2] + 1.0);
    double shortest = 1e300, longest = -1e300;
    // Every tenth sample, indices 0 through 1000: 101 rays, including the axis and the last row.
    for (std::size_t i = 0; i < rows.size(); i += 10) {
      const auto ray = lenstest::traceSample(feedFace, radiationFace, i, std::sqrt(c.epsilon), plane);
      ASSERT_TRUE(ray.has_value()) << "sample " << i + 1;
      // A parallel output beam means every ray leaves along the axis. An exit angle of at least
      // 1e-3 at any traced sample fails.
      EXPECT_LT(std::fabs(ray->exitAngle), 1e-3) << "sample " << i + 1;
      shortest = std::min(shortest, ray->opticalPath);
      longest = std::max(longest, ray->opticalPath);
    }
    // Equal optical paths within a thousandth of the radius, so within 0.01 for these radius-10
    // lenses.
    EXPECT_LT(longest - shortest, 1e-3 * c.radius);
  }
}

TEST(DesignCommand, FilesAskedForAreWritten) {
  TempFolder folder;
  const auto run = runArguments(folder,
                             "design --side inner --eps 11.7 --radius 10 --edge-distance 10 --edge-thickness 1 "
                             "--samples 501 --stl lens.stl --segments 90 --scale 0.001 --svg lens.svg "
                             "--rays 100 --aperture 60,-10 --aperture 0,0 --frequency 100 --unit mm");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  const std::string stl = readFile(folder.name("lens.stl"));
  // A binary STL has an 80-byte header and a 4-byte facet count, then 50 bytes per facet (normal,
  // three vertices, attribute). A file of only a header fails the first check, and a torn facet
  // fails the second.
  ASSERT_GT(stl.size(), 84u);
  EXPECT_EQ((stl.size() - 84) % 50, 0u);
  // Scaled to metres: the largest coordinate is the radiation-side rim, about 10.3 mm.
  float x = 0.0f;
  // Offset 84 + 12 skips the header and the first facet's normal, landing on its first vertex's x.
  std::memcpy(&x, stl.data() + 84 + 12, 4);
  // At --scale 0.001, a rim near 10.3 becomes about 0.0103. An unscaled file would hold about 10
  // and fail the bound.
  EXPECT_LT(std::fabs(x), 0.02f);
  const std::string svg = readFile(folder.name("lens.svg"));
  // rfind from byte 100 and find agree when the first "<svg" opens within the first 100 bytes and
  // no second one starts before byte 100.
  EXPECT_EQ(svg.rfind("<svg", 100), svg.find("<svg"));
  // Two feeds, each with its own record; the directivity with the unit and frequency.
  EXPECT_NE(run.out.find("Feed 60 deg at -10 dB"), std::string::npos) << run.out;
  // The 0,0 feed is isotropic. It must still get its own record, not be dropped as a degenerate
  // level.
  EXPECT_NE(run.out.find("Feed 0 deg at 0 dB"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  Spillover loss:"), std::string::npos);
  EXPECT_NE(run.out.find("dBi (diameter "), std::string::npos);
}

// With --csv -, standard output must carry only the table, so the summary's first line appears on
// standard error.
TEST(DesignCommand, TableToStandardOutputMovesTheSummaryToStandardError) {
  TempFolder folder;
  const auto run = runArguments(
      folder, "design --side outer --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 1 --step 2 --csv -");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(firstLine(run.out), lenstest::CSV_HEADER);
  std::string header;
  // A step of 2 over radius 10 samples radii 0, 2, 4, 6, 8 and 10: six rows.
  EXPECT_EQ(lenstest::readCsv(run.out, header).size(), 6u);
  EXPECT_EQ(firstLine(run.errors), "Lens design: outer (radiation-side) face flat given, dielectric constant 2.56");
}

// Where no lens exists: the summary names the cause and the sample, status 3,
// and no file is written.
TEST(DesignCommand, NoLensNoFiles) {
  struct Case {
    const char* options;
    const char* line;
  };
  // The second and fifth cases straddle the same bound: thickness 3 and 6.9 both fall below the
  // reported minimum of 6.90355937. The last case checks only the start of the message.
  const Case cases[] = {
      {"--side inner --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 1 --surface sphere "
       "--center 15 --step 2",
       "  No lens: the rim ray (radius 10.000000): the feed-side face is hidden from the feed (met from behind)"},
      {"--side inner --eps 2.56 --radius 10 --edge-distance 10 --center-thickness 3 --step 1",
       "  No lens: a centre thickness of at least 6.90355937 is needed for this rim"},
      {"--side inner --eps 2.56 --aperture-diameter 30 --edge-distance 10 --center-thickness 3 --step 1",
       "  No lens: no feed-side face gives an aperture diameter of 30.000000: a centre thickness of at least "},
      {"--side inner --eps 1.1 --radius 10 --edge-distance 10 --edge-thickness 1 --step 1",
       "  No lens: at sample 5 (radius 4) total internal reflection: the ray cannot leave the "
       "radiation-side face along the axis"},
      // Dimensions no lens of the shape has
      {"--side inner --eps 2.56 --radius 10 --edge-distance 10 --center-thickness 6.9 --samples 11",
       "  No lens: a centre thickness of at least 6.90355937 is needed for this rim"},
      {"--side outer --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 20 --samples 11", "  No lens: at sample"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    // Four files are requested, so the empty folder below shows that refusing the lens stops every
    // writer, not just the CSV.
    const auto run =
        runArguments(folder, "design " + std::string(c.options) + " --csv a.csv --stl a.stl --svg a.svg --dxf a.dxf");
    // Status 3 separates a well-formed command with no lens from a command-line error, which gives
    // 64.
    EXPECT_EQ(run.status, 3) << c.options;
    EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << c.options;
  }
}

// Bad command lines: one line naming the option and what is expected (a
// message ending in "..." is the start of the line), then the usage hint,
// the command-line error's status, nothing on standard output, no file
// written though --csv asks for one.
TEST(DesignCommand, BadCommandLines) {
  // No step or sample count is set here, so each case adds its own. The trailing space lets
  // options follow directly.
  const std::string lens = "--side inner --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 1 ";
  // A cosq feed is already present, so options that need a feed reach their own checks.
  const std::string feed = lens + "--step 1 --feed cosq:30,-10 ";
  // Shared by the three --aperture cases whose level is 0 dB or above at a nonzero beamwidth.
  const std::string level =
      "a level below 0 dB at the beamwidth's edge (0 or below as the beamwidth for an isotropic "
      "feed) is expected, got ";
  struct Case {
    std::string arguments;
    std::string message;
  };
  // Worked example for the fine-step case: radius 10 over a step of 1e-6 is 1e7 intervals, so
  // 10000001 samples, past the 1000000 limit.
  const Case cases[] = {
      // The lens and its sampling
      {"", "--side is required"},
      {"--side inner --radius 10 --edge-distance 10 --edge-thickness 1 --step 1", "--eps is required"},
      {lens + "--step 1 --eps 1", "--eps: a dielectric constant above 1 is expected, got '1'"},
      {lens + "--step 1 --eps abc", "--eps: a dielectric constant above 1 is expected, got 'abc'"},
      {lens + "--step 1 --radius -10", "--radius: a number above 0 is expected, got '-10'"},
      {lens + "--step 1 --edge-thickness -1",
       "--edge-thickness: a number of 0 or more is expected, got '-1'"},
      {lens + "--step 1 --side left", "--side: inner or outer is expected, got 'left'"},
      {lens + "--step 1 --surface cone", "--surface: flat or sphere is expected, got 'cone'"},
      {lens + "--step 1 --eps 3", "--eps: given once is expected, got it 2 times"},
      {lens + "--step 1 --samples 11", "--step excludes --samples"},
      {lens + "--step 1e-6",
       "--step: a step giving 2 to 1000000 samples over the radius is expected, got 10000001 samples"},
      {lens + "--step 1 --center-thickness 5", "--edge-thickness excludes --center-thickness"},
      {lens + "--step 1 --aperture-diameter 5", "--radius excludes --aperture-diameter"},
      {"--side inner --eps 2.56 --radius 10 --edge-distance 10 --step 1",
       "--edge-thickness or --center-thickness is required"},
      {"--side inner --eps 2.56 --edge-distance 10 --center-thickness 9 --step 1",
       "--radius or --aperture-diameter is required"},
      {lens + "--step 1 --center-thickness 0", "--center-thickness: a number above 0 is expected, got '0'"},
      {lens + "--step 1 --density 1.2", "--density: needs --unit, the unit of the design's lengths"},
      {lens + "--step 1 --origin rim", "--origin: feed or vertex is expected, got 'rim'"},
      {lens + "--step 1 --dxf out.csv", "'out.csv' is the file of --csv and the file of --dxf; one file takes one role"},
      {lens + "--samples 1", "--samples: a whole number from 2 to 1000000 is expected, got '1'"},
      {lens + "--step 1 --surface sphere", "--center (with --surface sphere) is required"},
      {lens + "--step 1 --center 5", "--center: applies to --surface sphere only"},
      {lens + "--step 1 --stl a.stl --segments 2",
       "--segments: a whole number from 3 to 100000 is expected, got '2'"},
      {lens + "--step 1 --segments 90", "--segments requires --stl or --3mf"},
      {lens + "--step 1 --stl-unit cm", "--stl-unit requires --stl"},
      {lens + "--step 1 --stl a.stl --stl-unit ft", "--stl-unit: mm, cm, m, in or unit is expected, got 'ft'"},
      // A tolerance larger than the lens, or finer than a float can show
      {lens + "--step 1 --stl a.stl --tolerance 30",
       "--tolerance: a tolerance of at most the lens's size, 20.8839, is expected, got '30'"},
      {lens + "--step 1 --stl a.stl --tolerance 1e-9",
       "--tolerance: a tolerance of at least 1.8075153113050825e-05 is expected for the single-precision coordinates "
       "of the STL and 3MF, got '1e-09'"},
      {lens + "--step 1 --stl a.stl --scale 0", "--scale: a number above 0 is expected, got '0'"},
      {lens + "--step 1 --aperture 30",
       "--aperture: a feed as BW,LEVEL (beamwidth below 360 degrees, level in dB) is expected, got '30'"},
      {lens + "--step 1 --aperture 360,-10",
       "--aperture: a feed as BW,LEVEL (beamwidth below 360 degrees, level in dB) is expected, got "
       "'360,-10'"},
      {lens + "--step 4 --aperture 30,-10", "--aperture: a design of at least 5 samples is expected"},
      {lens + "--step 1 --aperture 30,-10 --frequency 30", "--frequency requires --unit"},
      {lens + "--step 1 --aperture 30,-10 --frequency 30 --unit ft",
       "--unit: mm, cm, m or in is expected, got 'ft'"},
      {lens + "--step 1 --stl a.csv --svg out.csv",
       "'out.csv' is the file of --csv and the file of --svg; one file takes one role"},
      {lens + "--step 1 --stl ./out.csv", "'./out.csv' is the file of --csv and the file of --stl; one file takes one role"},
      {lens + "--step 1 --stl -",
       "the file of --stl cannot go to standard output, which carries text only; a file name is expected"},
      {lens + "--samples 3501 --stl a.stl --segments 100000 --tolerance 1e-4",
       "--segments: a mesh of at most 2 GiB of STL is expected; 100000 segments around 277 profile points give "
       "55000000 facets, 2.56 GiB of STL (fewer --segments or a larger --tolerance)"},
      {lens + "--step 1 --colour red", "The following arguments were not expected: red --colour"},
      {lens + "--step 1 --eps", "--eps: 1 required FLOAT missing"},
      {"--colour red", "The following arguments were not expected: red --colour"},
      {"--side inner --colour", "The following argument was not expected: --colour"},
      {"--radius 10 --stepp 1 --segments 9", "The following arguments were not expected: 1 --stepp"},
      {lens + "--step 1 --eps ++2", "--eps: a dielectric constant above 1 is expected, got '++2'"},
      {lens + "--step 1 --eps +-2", "--eps: a dielectric constant above 1 is expected, got '+-2'"},
      // Lengths whose squares overflow, a scale beyond the STL's single precision
      {lens + "--step 1 --radius 1e300", "--radius: a length of at most 1e150 is expected, got '1e300'"},
      {lens + "--step 1 --edge-distance 2e150", "--edge-distance: a length of at most 1e150 is expected, got '2e150'"},
      {lens + "--step 1 --edge-thickness 1e200",
       "--edge-thickness: a length of at most 1e150 is expected, got '1e200'"},
      {lens + "--step 1 --surface sphere --center -1e300",
       "--center: a length of at most 1e150 is expected, got '-1e300'"},
      {lens + "--step 1 --stl a.stl --scale 1e300", "--scale: a scale of at most 1.8..."},
      {"--side inner --eps 2.56 --radius 1e60 --edge-distance 1e60 --edge-thickness 1e59 --samples 11 --stl a.stl",
       "--scale: a scale of at most 1.8..."},
      // Levels that describe no feed
      {lens + "--step 1 --aperture 30,10", "--aperture: " + level + "'30,10'"},
      {lens + "--step 1 --aperture 30,0", "--aperture: " + level + "'30,0'"},
      {lens + "--step 1 --aperture 30,-0", "--aperture: " + level + "'30,-0'"},
      {lens + "--step 1 --aperture 0,3", "--aperture: a level of 0 dB or below is expected, got '0,3'"},
      {lens + "--step 1 --aperture 1e-300,-10",
       "--aperture: a beamwidth wide enough for a finite feed exponent is expected, got '1e-300,-10'"},
      // Feeds and the radiation figures
      {lens + "--step 1 --feed horn:30,-10",
       "--feed: a feed model cos-half:BW,LEVEL, cosq:BW,LEVEL, gauss:BW,LEVEL or table:FILE.csv is expected, got "
       "'horn:30,-10'"},
      {lens + "--step 1 --feed cosq:30,0", "--feed: cosq:BW,LEVEL with a level below 0 dB is expected, got 'cosq:30,0'"},
      {lens + "--step 1 --feed gauss:-5,-3",
       "--feed: gauss:BW,LEVEL with a beamwidth above 0 and below 360 degrees is expected, got 'gauss:-5,-3'"},
      {feed + "--frequency 30 --unit mm --loss-tangent -0.01",
       "--loss-tangent: a loss tangent of 0 or more is expected, got '-0.01'"},
      {feed + "--loss-tangent 0.01", "--loss-tangent requires --frequency"},
      {feed + "--matching middle", "--matching: inner, outer or both is expected, got 'middle'"},
      {lens + "--step 1 --matching both", "--matching requires --aperture or --feed"},
      {lens + "--step 1 --frequency 30 --unit mm", "--frequency requires --aperture or --feed"},
      {feed + "--json out.csv", "--json: a file other than that of --csv is expected"},
      {feed + "--frequency 30 --unit mm --json a --pattern a", "--pattern: a file other than that of --json is expected"},
      {feed + "--pattern p.csv", "--pattern requires --frequency"},
      {feed + "--frequency 30 --unit mm --theta-step 0",
       "--theta-step: a step from 0.001 to 90 degrees is expected, got '0'"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    // Every case is prefixed with --csv out.csv. This is why out.csv clashes in the
    // one-file-two-roles cases, and why an empty folder shows that even the CSV was refused.
    const auto run = runArguments(folder, "design --csv out.csv " + c.arguments);
    // 64 is the status for every command-line error in the table, whichever check refused it.
    EXPECT_EQ(run.status, 64) << c.arguments;
    const std::string line = run.errors.substr(0, run.errors.find('\n'));
    // A message ending in "..." is compared as a prefix. Its numeric tail, such as the largest
    // allowed scale, is left unchecked.
    if (c.message.ends_with("...")) {
      const std::string start = "lensdesign: " + c.message.substr(0, c.message.size() - 3);
      EXPECT_TRUE(line.starts_with(start)) << c.arguments << "\n" << line;
    } else {
      EXPECT_EQ(line, "lensdesign: " + c.message) << c.arguments;
    }
    // The usage hint must start exactly at the first newline, so the error is one line and the
    // hint comes straight after it.
    EXPECT_EQ(run.errors.find("\nUsage: "), run.errors.find('\n')) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << c.arguments;
  }
}

// A plus sign before a number reads the number; an isotropic feed at 0 dB stays a feed.
TEST(DesignCommand, APlusSignReadsTheSameNumber) {
  // Trailing space: the sample count, files and feeds are appended to it.
  const std::string lens = "--side inner --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 1 ";
  TempFolder folder;
  // Both runs share one folder, so their CSVs must have different names.
  const CommandRun plain =
      runArguments(folder, "design " + lens + "--samples 11 --csv a.csv --aperture 30,-10 --aperture 0,0");
  // Plus signs appear on every kind of value read: dielectric constant, lengths, sample count and
  // the aperture beamwidth.
  const CommandRun signed_ = runArguments(folder, "design --side inner --eps +2.56 --radius +10 --edge-distance 10 "
                                                  "--edge-thickness +1 --samples +11 --csv b.csv "
                                                  "--aperture +30,-10 --aperture 0,0");
  ASSERT_EQ(plain.status, 0) << plain.errors;
  ASSERT_EQ(signed_.status, 0) << signed_.errors;
  // Byte-equal files mean the signed numbers parsed to the very same doubles and count.
  EXPECT_EQ(readFile(folder.name("a.csv")), readFile(folder.name("b.csv")));
  // Equal summaries mean the sign leaves no trace in what is printed, including the 0,0 isotropic
  // record.
  EXPECT_EQ(signed_.out, plain.out);
}

TEST(DesignCommand, UnwritableFileIsAnInputOutputError) {
  TempFolder folder;
  const auto run = runArguments(folder,
                             "design --side inner --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 1 "
                             "--step 1 --csv no-such-folder/a.csv");
  // Status 2 separates a failure to write from a refused command line (64) and from a missing lens
  // (3).
  EXPECT_EQ(run.status, 2);
  // The message quotes the path as given and ends with the system's reason text and a newline.
  EXPECT_EQ(run.errors,
            "lensdesign: input/output error: cannot write 'no-such-folder/a.csv': No such file or directory\n");
  EXPECT_EQ(run.out, "");  // found before the design
}

}  // namespace
