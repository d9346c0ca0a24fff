// Options of the design command that say what is wrong with them: levels that
// describe no feed, lengths whose squares overflow, a scale beyond the STL's
// single precision, an unknown option among missing required ones; and the
// plus sign people write before a number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "run_program.h"
#include "temp_folder.h"

namespace {

using lenstest::CommandRun;
using lenstest::readFile;
using lenstest::TempFolder;

CommandRun runDesign(const TempFolder& folder, const std::string& arguments) {
  return lenstest::runArguments(folder, "design " + arguments);
}

const std::string LENS = "--side inner --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 1 ";

// One line naming the option and what is wrong, the usage hint, status 64,
// nothing on standard output and no file.
TEST(DesignOptions, EachBadValueIsNamedWithWhatIsExpected) {
  struct Case {
    std::string arguments;
    std::string message;  // the start of the first line of standard error
  };
  const std::string level =
      "a level below 0 dB at the beamwidth's edge (0 or below as the beamwidth for an isotropic "
      "feed) is expected, got ";
  const Case cases[] = {
      {LENS + "--step 1 --aperture 30,10", "--aperture: " + level + "'30,10'"},
      {LENS + "--step 1 --aperture 30,0", "--aperture: " + level + "'30,0'"},
      {LENS + "--step 1 --aperture 30,-0", "--aperture: " + level + "'30,-0'"},
      {LENS + "--step 1 --aperture 0,3", "--aperture: a level of 0 dB or below is expected, got '0,3'"},
      {LENS + "--step 1 --aperture 1e-300,-10",
       "--aperture: a beamwidth wide enough for a finite feed exponent is expected, got '1e-300,-10'"},
      {LENS + "--step 1 --radius 1e300", "--radius: a length of at most 1e150 is expected, got '1e300'"},
      {LENS + "--step 1 --edge-distance 2e150",
       "--edge-distance: a length of at most 1e150 is expected, got '2e150'"},
      {LENS + "--step 1 --edge-thickness 1e200",
       "--edge-thickness: a length of at most 1e150 is expected, got '1e200'"},
      {LENS + "--step 1 --surface sphere --center -1e300",
       "--center: a length of at most 1e150 is expected, got '-1e300'"},
      {LENS + "--step 1 --stl a.stl --scale 1e300", "--scale: a scale of at most 1.8"},
      {"--side inner --eps 2.56 --radius 1e60 --edge-distance 1e60 --edge-thickness 1e59 "
       "--samples 11 --stl a.stl",
       "--scale: a scale of at most 1.8"},
      {LENS + "--step 1 --eps ++2", "--eps: a dielectric constant above 1 is expected, got '++2'"},
      {LENS + "--step 1 --eps +-2", "--eps: a dielectric constant above 1 is expected, got '+-2'"},
      {"--colour red", "The following arguments were not expected: red --colour"},
      {"--side inner --colour", "The following argument was not expected: --colour"},
      {"--radius 10 --stepp 1 --segments 9", "The following arguments were not expected: 1 --stepp"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const CommandRun run = runDesign(folder, c.arguments);
    EXPECT_EQ(run.status, 64) << c.arguments;
    EXPECT_EQ(run.errors.substr(0, c.message.size() + 12), "lensdesign: " + c.message)
        << c.arguments << "\n" << run.errors;
    EXPECT_EQ(run.errors.find("\nUsage: "), run.errors.find('\n')) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << c.arguments;
  }
}

// A plus sign before a number reads the number; an isotropic feed at 0 dB stays a feed.
TEST(DesignOptions, APlusSignReadsTheSameNumber) {
  TempFolder folder;
  const CommandRun plain =
      runDesign(folder, LENS + "--samples 11 --csv a.csv --aperture 30,-10 --aperture 0,0");
  const CommandRun signed_ = runDesign(folder, "--side inner --eps +2.56 --radius +10 --edge-distance 10 "
                                        "--edge-thickness +1 --samples +11 --csv b.csv "
                                        "--aperture +30,-10 --aperture 0,0");
  ASSERT_EQ(plain.status, 0) << plain.errors;
  ASSERT_EQ(signed_.status, 0) << signed_.errors;
  EXPECT_EQ(readFile(folder.name("a.csv")), readFile(folder.name("b.csv")));
  EXPECT_EQ(signed_.out, plain.out);
}

}  // namespace
