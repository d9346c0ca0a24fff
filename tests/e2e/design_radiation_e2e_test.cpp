// The radiation analysis through the design command: the converged figures
// whatever the step, the JSON document, feed tables from files, the matching
// layer and the warning lines (its bad options are among the design
// command's refusals).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

#include <nlohmann/json.hpp>

#include "run_program.h"
#include "temp_folder.h"

namespace {

using lenstest::CommandRun;
using lenstest::runArguments;
using lenstest::readFile;
using lenstest::TempFolder;

// The lines from the first that starts with `from` to the end.
std::string from(const std::string& text, const std::string& start) {
  const auto at = text.find(start);
  return at == std::string::npos ? "" : text.substr(at);
}

// The hyperbolic lens: path parameter T = 1, whose rim ray is
// 1.727410 long (--edge-thickness now gives the rim ray's length).
const std::string HYPERBOLIC = "--side outer --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 1.727410 ";

// The coarse step of the example leaves the budget as it is at a fine step:
// the converged aperture efficiency -20.94 dB, every figure alike.
TEST(DesignRadiation, FilesStepLeavesTheFiguresConverged) {
  TempFolder folder;
  const auto coarse = runArguments(folder, "design " + HYPERBOLIC + "--step 0.5 --aperture 60,-10 --feed cosq:90,-10");
  const auto fine = runArguments(folder, "design " + HYPERBOLIC + "--step 0.01 --aperture 60,-10 --feed cosq:90,-10");
  ASSERT_EQ(coarse.status, 0) << coarse.errors;
  ASSERT_EQ(fine.status, 0) << fine.errors;
  EXPECT_NE(coarse.out.find("\n  Aperture efficiency:       -20.94 dB (0.8 %)\n"), std::string::npos) << coarse.out;
  EXPECT_EQ(from(coarse.out, "Radiation analysis"), from(fine.out, "Radiation analysis"));
  EXPECT_NE(coarse.out.find("  Taper through the lens:"), std::string::npos);
  EXPECT_NE(coarse.out.find("  Directivity, realised gain: left out (they need --frequency and --unit)"), std::string::npos);
}

// JSON on standard output, the summary on standard error; every figure the
// summary prints is a number in the document.
TEST(DesignRadiation, JsonDocumentHoldsTheSummarysFigures) {
  TempFolder folder;
  const auto run = runArguments(folder,
                             "design --side inner --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 1 --samples 11 "
                             "--aperture 30,-10 --feed gauss:40,-12 --frequency 30 --unit cm --loss-tangent 0.001 "
                             "--json -");
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_TRUE(run.errors.starts_with("Lens design: inner")) << run.errors;
  const auto document = nlohmann::json::parse(run.out);
  for (const char* key : {"center_thickness", "edge_thickness", "aperture_diameter"}) {
    EXPECT_TRUE(document["design"][key].is_number()) << key;
  }
  EXPECT_EQ(document["design"]["samples"], 11);
  ASSERT_EQ(document["feeds"].size(), 2u);
  EXPECT_EQ(document["feeds"][0]["feed"]["model"], "cos-half");
  EXPECT_EQ(document["feeds"][1]["feed"]["model"], "gauss");
  EXPECT_EQ(document["feeds"][1]["feed"]["beamwidth_deg"], 40.0);
  EXPECT_EQ(document["feeds"][1]["feed"]["level_db"], -12.0);
  for (const auto& feed : document["feeds"]) {
    double sum = 0.0;
    for (const char* term : {"taper", "spillover", "reflection", "dielectric"}) {
      ASSERT_TRUE(feed["budget_db"][term].is_number()) << term;
      sum += feed["budget_db"][term].get<double>();
    }
    EXPECT_NEAR(feed["budget_db"]["total"].get<double>(), sum, 1e-12);
    EXPECT_LT(feed["budget_db"]["dielectric"].get<double>(), 0.0);
    // Directivity of a 20 cm aperture at 30 GHz is at most (pi D / lambda)^2.
    const double bound = 20.0 * std::log10(std::numbers::pi * document["design"]["aperture_diameter"].get<double>() /
                                           (29.9792458 / 30.0));
    EXPECT_LT(feed["directivity_dbi"].get<double>(), bound);
    EXPECT_LT(feed["gain_dbi"].get<double>(), feed["directivity_dbi"].get<double>());
    char printed[64];
    std::snprintf(printed, sizeof printed, "  Realised gain:             %.2f dBi\n", feed["gain_dbi"].get<double>());
    EXPECT_NE(run.errors.find(printed), std::string::npos) << printed;
  }
  // Without a frequency the terms that need one are null.
  const auto bare = runArguments(folder, "design " + HYPERBOLIC + "--samples 11 --feed cosq:60,-10 --json budget.json");
  ASSERT_EQ(bare.status, 0) << bare.errors;
  const auto file = nlohmann::json::parse(readFile(folder.name("budget.json")));
  EXPECT_TRUE(file["feeds"][0]["directivity_dbi"].is_null());
  EXPECT_TRUE(file["feeds"][0]["gain_dbi"].is_null());
}

// With a frequency: each feed's far-field figures in the summary and the JSON,
// its cuts in one CSV block per feed, and the chart.
TEST(DesignRadiation, PatternsOfEveryFeed) {
  TempFolder folder;
  const auto run = runArguments(folder,
                             "design --side inner --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 1 --step 1 "
                             "--feed cosq:60,-10 --aperture 40,-12 --frequency 30 --unit cm --theta-step 0.5 "
                             "--pattern cuts.csv --pattern-svg cuts.svg --json budget.json");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.out.find("  Half-power beamwidth E:    "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  Cross-polar peak (45 deg): "), std::string::npos) << run.out;
  const std::string csv = readFile(folder.name("cuts.csv"));
  EXPECT_TRUE(csv.starts_with("feed,theta_deg,e_plane_dbi,h_plane_dbi,cross_45_dbi\n1,0,")) << csv.substr(0, 80);
  EXPECT_NE(csv.find("\n1,90,"), std::string::npos);
  EXPECT_NE(csv.find("\n2,0,"), std::string::npos);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 2 * 181);
  EXPECT_NE(readFile(folder.name("cuts.svg")).find("<svg"), std::string::npos);
  const auto document = nlohmann::json::parse(readFile(folder.name("budget.json")));
  for (const auto& feed : document["feeds"]) {
    for (const char* key : {"hpbw_e_deg", "hpbw_h_deg", "sidelobe_e_db", "sidelobe_h_db", "cross_peak_db"}) {
      EXPECT_TRUE(feed["pattern"][key].is_number()) << key;
    }
    EXPECT_NEAR(feed["pattern"]["directivity_dbi"].get<double>(), feed["directivity_dbi"].get<double>(), 0.01);
  }
}

// The quarter-wave layer: permittivity sqrt(eps), a quarter of the wavelength
// in it thick (c / f / (4 eps^(1/4))), in the design's unit.
TEST(DesignRadiation, MatchingLayerAndWarningLines) {
  TempFolder folder;
  const auto run = runArguments(folder,
                             "design --side inner --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 1 --step 1 "
                             "--surface sphere --center 0 --feed cosq:60,-10 --matching both --frequency 30 --unit mm");
  ASSERT_EQ(run.status, 0) << run.errors;
  char layer[160];
  std::snprintf(layer, sizeof layer, "  Matching layer on both faces: permittivity 1.6, thickness %.6g mm",
                299792458.0 / 30e9 * 1e3 / (4.0 * std::pow(2.56, 0.25)));
  EXPECT_NE(run.out.find(layer), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  Warning: rays from radius "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("of total internal reflection (closest 0.31 deg short, at radius 10)\n"), std::string::npos);
}

TEST(DesignRadiation, FeedTablesFromFiles) {
  TempFolder folder;
  folder.file("horn.csv", "theta_deg,e_plane_db,h_plane_db\n0,0,0\n20,-3,-4\n40,-12,-15\n60,-25,-30\n");
  folder.file("bad.csv", "theta_deg,e_plane_db,h_plane_db\n0,0,0\n20,-3,-4\n10,-12,-15\n");
  const std::string lens = "--side inner --eps 4 --radius 10 --edge-distance 12 --edge-thickness 1 --step 1 ";
  const auto good = runArguments(folder, "design " + lens + "--feed table:horn.csv");
  ASSERT_EQ(good.status, 0) << good.errors;
  EXPECT_NE(good.out.find("Feed table horn.csv (E- and H-plane to 60 deg)\n"), std::string::npos) << good.out;
  // A name holding a terminal's escape byte is shown, not sent to the terminal.
  folder.file("horn\x1b[2J.csv", readFile(folder.name("horn.csv")));
  const auto escape = runArguments(folder, "design " + lens + "--feed 'table:horn\x1b[2J.csv'");
  ASSERT_EQ(escape.status, 0) << escape.errors;
  EXPECT_NE(escape.out.find("Feed table horn\\x1b[2J.csv (E-"), std::string::npos) << escape.out;
  EXPECT_EQ(escape.out.find('\x1b'), std::string::npos);

  const auto bad = runArguments(folder, "design " + lens + "--csv out.csv --feed table:bad.csv");
  EXPECT_EQ(bad.status, 64);
  EXPECT_EQ(bad.errors.substr(0, bad.errors.find('\n')),
            "lensdesign: --feed: bad.csv line 4: an angle above the one before is expected, got '10,-12,-15'");
  EXPECT_EQ(bad.out, "");
  EXPECT_FALSE(std::filesystem::exists(folder.name("out.csv")));

  const auto missing = runArguments(folder, "design " + lens + "--feed table:none.csv");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.errors, "lensdesign: input/output error: cannot read 'none.csv': No such file or directory\n");
}

}  // namespace
