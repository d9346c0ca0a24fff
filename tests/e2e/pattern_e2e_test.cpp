// `lensdesign pattern` through the built program: a uniform disc's figures
// against their closed forms, its files read back and through the outside
// tools, and its refusals with their statuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_program.h"
#include "svg/rendering.h"

namespace {

namespace fs = std::filesystem;
using lenstest::readFile;
using lenstest::runArguments;
using lenstest::TempFolder;

// 299792458 m/s divided by 1e-3 m gives 299.792458 GHz.
constexpr const char* ONE_MM = "299.792458";  // GHz: a wavelength of 1 mm

// A uniform disc 20 mm across, in 21 samples.
std::string uniformDisc() {
  // Radii 0, 0.5, …, 10 mm with amplitude 1 make 21 rows and a disc 20 mm across.
  std::string text = "rho,amplitude\n";
  for (int i = 0; i <= 20; ++i) text += std::to_string(0.5 * i) + ",1\n";
  return text;
}

TEST(PatternCommand, UniformDiscGivesItsClosedFormsInEveryFile) {
  TempFolder folder;
  folder.file("disc.csv", uniformDisc());
  const auto run = runArguments(folder, std::string("pattern --aperture-field disc.csv --frequency ") + ONE_MM +
                                          " --unit mm --pattern cuts.csv --pattern-svg cuts.svg --json - --theta-step 0.1");
  ASSERT_EQ(run.status, 0) << run.errors;
  // JSON on standard output, the summary on standard error.
  const auto json = nlohmann::json::parse(run.out);
  // With D = 20 mm and λ = 1 mm this is about 62.83; squared it is about 3948, which is 35.96 dBi,
  // the figure that the summary check below expects.
  const double uniform = std::numbers::pi * 20.0;  // pi D / lambda
  EXPECT_NEAR(json.at("directivity_dbi").get<double>(), 10 * std::log10(uniform * uniform), 1e-3);
  EXPECT_NEAR(json.at("taper_efficiency").get<double>(), 1.0, 1e-4);
  // 1.6163 is where the uniform disc's pattern falls to half power; 2 asin(1.6163 / 62.83) comes
  // to about 2.95 degrees.
  const double hpbw = 2 * std::asin(1.6163 / uniform) * 180 / std::numbers::pi;
  EXPECT_NEAR(json.at("hpbw_e_deg").get<double>(), hpbw, 1e-3 * hpbw);
  EXPECT_NEAR(json.at("hpbw_h_deg").get<double>(), hpbw, 1e-3 * hpbw);
  // −17.57 dB is the uniform circular aperture's first sidelobe, the same in the E and H planes.
  EXPECT_NEAR(json.at("sidelobe_e_db").get<double>(), -17.57, 0.05);
  EXPECT_NEAR(json.at("sidelobe_h_db").get<double>(), -17.57, 0.05);
  EXPECT_NE(run.errors.find("  Directivity:               35.96 dBi\n"), std::string::npos) << run.errors;
  // -17.57 dB lowered by the obliquity factor squared at the lobe, 0.015 dB.
  EXPECT_NE(run.errors.find("  First sidelobe E:          -17.58 dB\n"), std::string::npos) << run.errors;

  // The cuts file must hold a header and then one row per angle, each for feed 1.
  std::istringstream cuts(readFile(folder.name("cuts.csv")));
  std::string line;
  std::getline(cuts, line);
  EXPECT_EQ(line, "feed,theta_deg,e_plane_dbi,h_plane_dbi,cross_45_dbi");
  int rows = 0;
  double theta = 0, e = 0, h = 0, cross = 0;
  while (std::getline(cuts, line)) {
    // sscanf must match the literal "1," and then four numbers, so a row for another feed or a
    // short row fails.
    ASSERT_EQ(std::sscanf(line.c_str(), "1,%lf,%lf,%lf,%lf", &theta, &e, &h, &cross), 4) << line;
    ++rows;
  }
  // From 0 to 90 degrees in 0.1 degree steps there are 901 angles, and the last must be exactly
  // 90.
  EXPECT_EQ(rows, 901);
  EXPECT_EQ(theta, 90.0);

  // The checks from here on need the outside SVG tools.
  LENS_REQUIRE_SVG_TOOLS();
  EXPECT_TRUE(lenstest::wellFormedXml(folder.name("cuts.svg")));
  EXPECT_TRUE(lenstest::renderSvg(folder.name("cuts.svg"), folder.name("cuts.png"), 90));
  EXPECT_GT(fs::file_size(folder.name("cuts.png")), 1000u);
}

// The summary's first line names the field file however long its name (a
// 192-character name once cut the line short and lost its line feed).
TEST(PatternCommand, SummaryNamesAFieldFileOfAnyLength) {
  for (const std::size_t length : {std::size_t{8}, std::size_t{192}, std::size_t{250}}) {
    TempFolder folder;
    // length − 4 'f' characters plus ".csv" give a name of exactly length characters.
    const std::string name = std::string(length - 4, 'f') + ".csv";
    folder.file(name, uniformDisc());
    const auto run =
        runArguments(folder, "pattern --aperture-field " + name + " --frequency " + ONE_MM + " --unit mm");
    ASSERT_EQ(run.status, 0) << run.errors;
    // The first line, up to and including its line feed, must name the whole file.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1),
              "Aperture field " + name + ": diameter 20 mm, 299.792 GHz (wavelength 1 mm)\n");
    // Directivity must start right after the first line, so that line was neither cut short nor
    // run into the next.
    EXPECT_EQ(run.out.find("  Directivity:"), run.out.find('\n') + 1) << run.out;
  }
}

TEST(PatternCommand, RefusesBadInputWithOneLineAndItsStatus) {
  // Each case gives the field file's text, the remaining arguments, the status expected and the
  // exact first line of standard error.
  const struct {
    std::string field, arguments;
    int status;
    std::string firstLine;
  } cases[] = {
      {"rho,amplitude\n0,1\n-1,1\n", "--frequency 30 --unit mm", 64,
       "lensdesign: --aperture-field: 'field.csv' line 3: a radius of 0 or more is expected, got '-1'"},
      {"rho,amplitude\n0,1\n", "--frequency 30 --unit mm", 64,
       "lensdesign: --aperture-field: 'field.csv' at least 2 radii are expected"},
      {uniformDisc(), "--frequency 0 --unit mm", 64, "lensdesign: --frequency: a frequency from 1e-6 to 1e6 GHz is expected, got '0'"},
      {uniformDisc(), "--frequency 30 --unit ft", 64, "lensdesign: --unit: mm, cm, m or in is expected, got 'ft'"},
      {uniformDisc(), "--frequency 30 --unit mm --theta-step 0", 64,
       "lensdesign: --theta-step: a step from 0.001 to 90 degrees is expected, got '0'"},
      {uniformDisc(), "--unit mm", 64, "lensdesign: --frequency is required"},
      {uniformDisc(), "--frequency 30 --unit mm --pattern out.csv --json ./out.csv", 64,
       "lensdesign: './out.csv' is the file of --pattern and the file of --json; one file takes one role"},
      {uniformDisc(), "--frequency 30 --unit mm --pattern-svg field.csv", 64,
       "lensdesign: 'field.csv' is the file of --aperture-field and the file of --pattern-svg; one file takes one role"},
      {uniformDisc(), "--frequency 30 --unit mm --pattern - --json -", 64,
       "lensdesign: '-' is the file of --pattern and the file of --json; one file takes one role"},
      {uniformDisc(), "--frequency 30 --unit mm --pattern no/such/folder/out.csv", 2,
       "lensdesign: input/output error: cannot write 'no/such/folder/out.csv': No such file or directory"},
  };
  // Usage errors are expected to exit with 64 and input/output failures with 2.
  for (const auto& c : cases) {
    TempFolder folder;
    // Each case has its own folder, so files from one case cannot be counted in the next.
    folder.file("field.csv", c.field);
    const auto run = runArguments(folder, "pattern --aperture-field field.csv " + c.arguments);
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run.status, c.status);
    // Only the first line is compared, so any usage text that follows does not affect the result.
    EXPECT_EQ(run.errors.substr(0, run.errors.find('\n')), c.firstLine);
    // Nothing but the field is left in the folder.
    int files = 0;
    // A recursive count of regular files finds anything the refused run left behind, even inside
    // subfolders; field.csv is the only file that should remain.
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
  }
  TempFolder folder;
  // A missing input file must give status 2 and exactly this one line on standard error.
  const auto missing = runArguments(folder, "pattern --aperture-field missing.csv --frequency 30 --unit mm");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.errors, "lensdesign: input/output error: cannot read 'missing.csv': No such file or directory\n");
}

}  // namespace
