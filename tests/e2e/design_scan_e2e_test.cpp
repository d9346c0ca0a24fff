// Feeds off the focus through the design command: the beam steered by the
// beam deviation factor of a closed form written here, mirrored beams and
// their crossover, the pattern grid's peak where the summary puts it, and the
// placements and steps refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_program.h"
#include "temp_folder.h"

namespace {

using lenstest::runArguments;
using lenstest::TempFolder;

constexpr double DEG = std::numbers::pi / 180.0;

// A plano-convex lens 10 wavelengths across at 30 GHz (100 mm), its feed-side
// face the hyperbola, F/D 0.75.
const std::string OPTIONS =
    "--side outer --eps 2.5 --radius 50 --edge-distance 100 --center-thickness 25 --unit mm --frequency 30 "
    "--feed cosq:40,-10 ";
const std::string LENS = "design " + OPTIONS;

// The first-order beam deviation factor of a lens whose feed-side face is the
// hyperbola r = F (n - 1) / (n cos(theta) - 1) and whose rays leave it along
// the axis (aperture radius rho = r sin(theta)): Fermat's principle puts the
// phase k d sin(theta(rho)) cos(phi) on the aperture, whose best tilt over
// the aperture, weighted by its amplitude A, gives
//   BDF = int A rho^3 (F sin(theta) / rho) drho / int A rho^3 drho,  F sin(theta) / rho = F / r,
// A^2 = P(theta) sin(theta) / (rho drho/dtheta) carrying the feed's power
// cos^q(theta) ray tube by ray tube (a uniform A gives Lo's form).
double hyperbolaBdf(double n, double focal, double a, double q) {
  const auto rhoAt = [&](double theta) { return focal * (n - 1.0) * std::sin(theta) / (n * std::cos(theta) - 1.0); };
  const auto thetaAt = [&](double rho) {
    double low = 0.0, high = std::acos(1.0 / n) - 1e-12;
    for (int i = 0; i < 200; ++i) {
      const double mid = 0.5 * (low + high);
      (rhoAt(mid) < rho ? low : high) = mid;
    }
    return low;
  };
  const int steps = 2000;  // Simpson's rule; the integrands vanish on the axis
  double tilt = 0.0, norm = 0.0;
  for (int i = 1; i <= steps; ++i) {
    const double rho = a * i / steps;
    const double theta = thetaAt(rho);
    const double slope = (rhoAt(theta + 1e-7) - rhoAt(theta - 1e-7)) / 2e-7;
    const double amplitude = std::sqrt(std::pow(std::cos(theta), q) * std::sin(theta) / (rho * slope));
    const double weight = (i == steps ? 1.0 : (i % 2 ? 4.0 : 2.0)) * amplitude * rho * rho * rho;
    tilt += weight * (n * std::cos(theta) - 1.0) / (n - 1.0);
    norm += weight;
  }
  return tilt / norm;
}

nlohmann::json designJson(const std::string& arguments) {
  TempFolder folder;
  const auto run = runArguments(folder, LENS + arguments + " --json -");
  EXPECT_EQ(run.status, 0) << run.errors;
  return run.status == 0 ? nlohmann::json::parse(run.out) : nlohmann::json();
}

TEST(DesignScan, LateralOffsetSteersByTheBeamDeviationFactor) {
  TempFolder folder;
  const auto run = runArguments(folder, LENS + "--feed-offset 5,0,0 --json -");
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto document = nlohmann::json::parse(run.out);
  const double focal = document["design"]["focal_distance"];
  const double a = 0.5 * document["design"]["aperture_diameter"].get<double>();
  const auto& scan = document["feeds"][0]["scan"];
  ASSERT_TRUE(scan.is_object()) << run.out;
  const double q = -10.0 / (10.0 * std::log10(std::cos(20.0 * DEG)));  // cosq:40,-10
  const double bdf = hyperbolaBdf(std::sqrt(2.5), focal, a, q);
  const double expected = std::atan(5.0 / focal) * bdf / DEG;
  EXPECT_NEAR(scan["peak_theta_deg"].get<double>(), expected, 0.02 * expected);
  EXPECT_NEAR(scan["beam_deviation_factor"].get<double>(), bdf, 0.02 * bdf);
  EXPECT_NEAR(scan["peak_phi_deg"].get<double>(), 180.0, 0.5);  // away from the feed's side
  EXPECT_TRUE(scan["off_axis"].get<bool>());
  EXPECT_GT(scan["scan_loss_db"].get<double>(), 0.0);
  EXPECT_EQ(document["feeds"][0]["model"], "physical optics");
  EXPECT_NE(run.errors.find("  Figures from:              physical optics"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("(off the axis)"), std::string::npos);
  // Each plane's peak sidelobe is a lobe at least as high as its first.
  for (const char* plane : {"E:", "H:"}) {
    const auto valueAfter = [&](const std::string& label) {
      const auto at = run.errors.find(label + plane);
      return at == std::string::npos ? std::string() : run.errors.substr(at + 27, run.errors.find('\n', at) - at - 27);
    };
    const std::string first = valueAfter("  First sidelobe "), peak = valueAfter("  Peak sidelobe ");
    ASSERT_FALSE(first.empty() || first.rfind("none", 0) == 0) << run.errors;
    ASSERT_FALSE(peak.empty() || peak.rfind("none", 0) == 0) << plane << run.errors;
    EXPECT_GE(std::stod(peak), std::stod(first)) << plane;
  }
}

TEST(DesignScan, MirrorFeedsGiveMirrorBeamsAndACrossover) {
  TempFolder folder;
  const auto run = runArguments(folder, LENS + "--feed cosq:40,-10 --feed-offset -5,0,0 --feed-offset 5,0,0 "
                                               "--pattern-grid grid.csv --grid-step 1 --json -");
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto document = nlohmann::json::parse(run.out);
  const auto& left = document["feeds"][0]["scan"];
  const auto& right = document["feeds"][1]["scan"];
  EXPECT_NEAR(left["peak_theta_deg"].get<double>(), right["peak_theta_deg"].get<double>(), 0.01);
  EXPECT_NEAR(left["peak_phi_deg"].get<double>(), 0.0, 0.5);
  EXPECT_NEAR(right["peak_phi_deg"].get<double>(), 180.0, 0.5);
  EXPECT_NEAR(left["scan_loss_db"].get<double>(), right["scan_loss_db"].get<double>(), 0.01);
  ASSERT_TRUE(document["crossovers"][0]["level_db"].is_number()) << run.out;
  const double crossover = document["crossovers"][0]["level_db"];
  // Mirror beams cross on the axis: the grid's level there under its highest.
  std::ifstream grid(folder.path() / "grid.csv");
  std::string line;
  std::getline(grid, line);
  double highest = -1e9, onAxis = -1e9;
  while (std::getline(grid, line)) {
    int feed = 0;
    double theta = 0, phi = 0, co = 0, cross = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d,%lf,%lf,%lf,%lf", &feed, &theta, &phi, &co, &cross), 5) << line;
    if (feed != 1) continue;
    highest = std::max(highest, co);
    if (theta == 0.0) onAxis = co;
  }
  EXPECT_LT(crossover, 0.0);
  EXPECT_NEAR(crossover, onAxis - highest, 0.2);  // the grid's 1 deg step misses the peak by a little
}

TEST(DesignScan, PatternGridPeaksWhereTheSummarySays) {
  TempFolder folder;
  const auto run = runArguments(folder, LENS + "--feed-offset 0,6,-2 --pattern-grid grid.csv --json -");
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto scan = nlohmann::json::parse(run.out)["feeds"][0]["scan"];
  std::ifstream grid(folder.path() / "grid.csv");
  std::string line;
  std::getline(grid, line);
  EXPECT_EQ(line, "feed,theta_deg,phi_deg,co_dbi,cross_dbi");
  double highest = -1e9, atTheta = 0, atPhi = 0;
  while (std::getline(grid, line)) {
    int feed = 0;
    double theta = 0, phi = 0, co = 0, cross = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d,%lf,%lf,%lf,%lf", &feed, &theta, &phi, &co, &cross), 5) << line;
    if (co > highest) highest = co, atTheta = theta, atPhi = phi;
  }
  EXPECT_NEAR(atTheta, scan["peak_theta_deg"].get<double>(), 1.0);
  EXPECT_NEAR(atPhi, scan["peak_phi_deg"].get<double>(), 1.0 / std::sin(atTheta * DEG));
  EXPECT_NEAR(highest, nlohmann::json::parse(run.out)["feeds"][0]["directivity_dbi"].get<double>(), 0.2);
}

TEST(DesignScan, AFeedAtTheFocusKeepsTheApertureIntegral) {
  const auto plain = designJson("");
  const auto placed = designJson("--feed-offset 0,0,0 --phase-centre 0,0");
  EXPECT_EQ(plain, placed);
  EXPECT_FALSE(plain["feeds"][0].contains("model"));
}

TEST(DesignScan, RefusesPlacementsAndSteps) {
  struct Case {
    std::string arguments, option;
  };
  const Case cases[] = {
      {"--feed-offset 0,0,150", "--feed-offset"},     // behind the lens
      {"--feed-offset 10,0,80", "--feed-offset"},     // inside it
      {"--feed-offset 1,2", "--feed-offset"},         // two numbers
      {"--feed-offset 1,2,x", "--feed-offset"},
      {"--feed cosq:40,-10 --feed cosq:40,-10 --feed-offset 1,0,0 --feed-offset 2,0,0", "--feed-offset"},
      {"--phase-centre 1", "--phase-centre"},
      {"--pattern-grid g.csv --grid-step 0", "--grid-step"},
      {"--pattern-grid g.csv --grid-step 90.5", "--grid-step"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    TempFolder folder;
    const auto run = runArguments(folder, LENS + c.arguments + " --json out.json");
    EXPECT_EQ(run.status, 64) << run.errors;
    EXPECT_TRUE(run.errors.starts_with("lensdesign: " + c.option + ": ")) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out.json"));
  }
  TempFolder folder;
  const auto noFrequency = runArguments(
      folder, "design --side outer --eps 2.5 --radius 50 --edge-distance 100 --center-thickness 25 --feed cosq:40,-10 "
              "--feed-offset 1,0,0");
  EXPECT_EQ(noFrequency.status, 64) << noFrequency.errors;
  EXPECT_NE(noFrequency.errors.find("--feed-offset requires --frequency"), std::string::npos) << noFrequency.errors;
}

// The report shows the scanned beam's figures as the JSON has them.
TEST(DesignScan, ReportShowsTheJsonsScanFigures) {
  TempFolder folder;
  const auto run = runArguments(folder, LENS + "--feed-offset 5,0,0 --report r.html --json r.json");
  ASSERT_EQ(run.status, 0) << run.errors;
  std::ifstream page(folder.path() / "r.html"), json(folder.path() / "r.json");
  const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  const auto scan = nlohmann::json::parse(json)["feeds"][0]["scan"];
  const std::regex cell("data-key=\"/feeds/0/scan/([a-z_]+)\">([^<]+)<");
  int shown = 0;
  for (auto m = std::sregex_iterator(html.begin(), html.end(), cell); m != std::sregex_iterator(); ++m, ++shown) {
    const std::string key = (*m)[1], text = (*m)[2];
    const auto dot = text.find('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
    EXPECT_NEAR(std::stod(text), scan[key].get<double>(), 0.51 * std::pow(10.0, -decimals)) << key;
  }
  EXPECT_GE(shown, 6);
}

// A sweep's point and the same options given to design agree digit for digit.
TEST(DesignScan, SweepPlacesTheFeedAsTheDesignDoes) {
  TempFolder folder;
  const auto sweep = runArguments(folder, "sweep " + OPTIONS + "--vary feed-dx=0,5 --json - --quiet");
  ASSERT_EQ(sweep.status, 0) << sweep.errors;
  const auto rows = nlohmann::json::parse(sweep.out)["rows"];
  ASSERT_EQ(rows.size(), 2u) << sweep.out;
  const double offsets[] = {0.0, 5.0};
  for (std::size_t i = 0; i < 2; ++i) {
    const auto design = designJson("--feed-offset " + std::to_string(offsets[i]) + ",0,0");
    EXPECT_EQ(rows[i]["feed_dx_mm"].get<double>(), offsets[i]);
    EXPECT_EQ(rows[i]["directivity_dbi"].get<double>(), design["feeds"][0]["directivity_dbi"].get<double>());
    EXPECT_EQ(rows[i]["gain_dbi"].get<double>(), design["feeds"][0]["gain_dbi"].get<double>());
  }
  const auto behind = runArguments(folder, "sweep " + OPTIONS + "--vary feed-dz=100 --csv - --quiet");
  EXPECT_NE(behind.out.find("--feed-offset: an offset in front of the lens"), std::string::npos) << behind.out;
}

}  // namespace
