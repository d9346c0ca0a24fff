// The aperture analysis as a user runs it, after a real design.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "hp2xx.h"
#include "run_program.h"
#include "svg/rendering.h"

namespace {

using lenstest::readFile;
using lenstest::runWithReplyFile;
using lenstest::TempFolder;

// Leave the plot menu at once, accept the analysis.
const std::string ANALYSE = "0\ny\n";
// Decline the graph and another beamwidth, then another design.
const std::string LAST_FEED_AND_END = "n\nn\nn\n";

TEST(ApertureSession, FirstLensWithTwoFeedsFillsTheOutputFile) {
  // Flat inner face, dielectric constant 2.56, radius 10, edge 10, thickness 1, step 1.
  TempFolder folder;
  const auto run = runWithReplyFile(folder, "lens.out\n1\n2.56\n10 10\n1\n1\n1\nn\n" + ANALYSE +
                                                "30 -10\nn\ny\n60 -10\n" + LAST_FEED_AND_END);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(readFile(folder.name("lens.out")),
            readFile(std::string(LENS_FIXTURES) + "/dialogue/first_lens_two_feeds.out"));
  EXPECT_NE(run.out.find(" Lens Subtended Angle at Feed:   90.00\n"), std::string::npos);
}

// One traced ray of the design table: feed-side point and aperture radius.
struct Ray {
  double z1, r1, r2;
};

// The rows of the design table: five numbers in E12.4 after one blank.
std::vector<Ray> designRows(const std::string& output) {
  std::vector<Ray> rays;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() != 61 || line.find('E') == std::string::npos) continue;
    std::istringstream fields(line);
    double z1, r1, z2, r2, path;
    if (fields >> z1 >> r1 >> z2 >> r2 >> path) rays.push_back({z1, r1, r2});
  }
  return rays;
}

std::vector<double> printedLosses(const std::string& output) {
  std::vector<double> losses;
  const std::string label = " Amplitude Taper Loss = ";
  for (size_t at = output.find(label); at != std::string::npos; at = output.find(label, at + 1)) {
    losses.push_back(std::stod(output.substr(at + label.size(), 7)));
  }
  return losses;
}

// Taper loss over the aperture radius from the traced rays alone: each pair of
// neighbouring rays bounds a tube whose feed power feed(theta) sin(theta) dtheta
// spreads over the ring rho drho, so density = feed |dtheta| sin(theta) / (rho |drho|),
// taken at the middle of each tube and summed by the midpoint rule.
double lossFromRays(const std::vector<Ray>& rays, double BW, double LEVEL) {
  const double pi = std::acos(-1.0);
  const double n =
      BW > 0.0 ? -std::fabs(LEVEL) / (10.0 * std::log10(std::cos(BW * pi / 180.0 / 4.0))) : 0.0;
  double amplitude = 0.0, power = 0.0, area = 0.0;
  for (size_t i = 0; i + 1 < rays.size(); ++i) {
    const double theta0 = std::atan2(rays[i].r1, rays[i].z1);
    const double theta1 = std::atan2(rays[i + 1].r1, rays[i + 1].z1);
    const double theta = (theta0 + theta1) / 2.0;
    const double rho = (rays[i].r2 + rays[i + 1].r2) / 2.0;
    const double drho = std::fabs(rays[i + 1].r2 - rays[i].r2);
    const double density =
        std::pow(std::cos(theta / 2.0), n) * std::fabs(theta1 - theta0) * std::sin(theta) /
        (rho * drho);
    amplitude += std::sqrt(density) * rho * drho;
    power += density * rho * drho;
    area += rho * drho;
  }
  return 10.0 * std::log10(amplitude * amplitude / (area * power));
}

TEST(ApertureSession, TaperLossAgreesWithThePowerBalanceOfTheTracedRays) {
  // Flat radiation-side face: the rays leave at equally spaced radii 0, 0.1 ... 10.
  TempFolder folder;
  const auto run = runWithReplyFile(folder, "lens.out\n2\n2.56\n10 30\n1\n1\n0.1\nn\n" + ANALYSE +
                                                "0 0\nn\ny\n40 -10\n" + LAST_FEED_AND_END);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string output = readFile(folder.name("lens.out"));
  const auto rays = designRows(output);
  ASSERT_EQ(rays.size(), 101u);
  for (size_t i = 0; i < rays.size(); ++i) ASSERT_NEAR(rays[i].r2, 0.1 * i, 1e-9);

  const auto losses = printedLosses(output);
  ASSERT_EQ(losses.size(), 2u);
  EXPECT_NEAR(losses[0], lossFromRays(rays, 0.0, 0.0), 0.02);
  EXPECT_NEAR(losses[1], lossFromRays(rays, 40.0, -10.0), 0.02);
  // The two feeds differ clearly, so agreement is not a coincidence of small numbers.
  EXPECT_LT(losses[1], losses[0] - 0.5);
}

// The design replies of a given inner face, radius 10, edge distance 10,
// thickness 1, dielectric constant 2.56: `face` is "1" (flat) or "2\n<centre>".
std::string innerFaceDesign(const std::string& face, const std::string& step) {
  return "1\n2.56\n10 10\n1\n" + face + "\n" + step + "\nn\n";
}

// Three feeds, each declining the graph, the last declining another one.
const std::string THREE_FEEDS =
    "30 -10\nn\ny\n60 -10\nn\ny\n90 -10\n" + LAST_FEED_AND_END;

TEST(ApertureSession, InnerFaceTaperLossIntegratesOverTheApertureRadius) {
  // For a given inner face the aperture radii are unevenly spaced; the loss
  // must follow the power balance of the traced rays of a fine design.
  struct Case {
    const char* name;
    std::string face;
  };
  for (const Case& c : {Case{"flat", "1"}, Case{"sphere centred behind the feed", "2\n-10"}}) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const auto run = runWithReplyFile(
        folder, "lens.out\n" + innerFaceDesign(c.face, "0.01") + ANALYSE + THREE_FEEDS);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string output = readFile(folder.name("lens.out"));
    const auto rays = designRows(output);
    ASSERT_EQ(rays.size(), 1001u);
    const auto losses = printedLosses(output);
    ASSERT_EQ(losses.size(), 3u);
    const double feeds[] = {30.0, 60.0, 90.0};
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(losses[k], lossFromRays(rays, feeds[k], -10.0), 0.02) << feeds[k];
    }
  }
}

TEST(ApertureSession, FlatInnerFaceLossesSettleAsTheStepShrinks) {
  struct Case {
    const char* step;
    std::vector<double> losses;
  };
  const Case cases[] = {{"1", {-6.34, -1.48}}, {"0.5", {-6.33, -1.47}}, {"0.01", {-6.33, -1.47, -0.31}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    TempFolder folder;
    const std::string feeds = c.losses.size() == 3 ? THREE_FEEDS
                                                   : "30 -10\nn\ny\n60 -10\n" + LAST_FEED_AND_END;
    const auto run =
        runWithReplyFile(folder, "lens.out\n" + innerFaceDesign("1", c.step) + ANALYSE + feeds);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(printedLosses(readFile(folder.name("lens.out"))), c.losses);
  }
}

TEST(ApertureSession, SubtendedAngleIsTheOneTheFeedSees) {
  // A given inner face: the rim it is given at. A given outer face: the rim of
  // the synthesised inner face, read back from the printed table.
  struct Case {
    const char* name;
    std::string design;
    const char* angle;
  };
  const Case cases[] = {
      {"inner face, radius 6, edge 10", "1\n2.56\n6 10\n1\n1\n1\nn\n", "  61.93"},
      {"inner face, radius = edge", innerFaceDesign("1", "1"), "  90.00"},
      {"outer face, radius = edge", "2\n2.56\n10 10\n1\n1\n1\nn\n", " 100.80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const auto run = runWithReplyFile(folder, "lens.out\n" + c.design + "0\nn\nn\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.out.find(std::string(" Lens Subtended Angle at Feed: ") + c.angle + "\n"),
              std::string::npos)
        << run.out;
    const Ray rim = designRows(readFile(folder.name("lens.out"))).back();
    const double degrees = 2.0 * std::atan2(rim.r1, rim.z1) * 180.0 / std::acos(-1.0);
    EXPECT_NEAR(degrees, std::stod(c.angle), 0.01);
  }
}

TEST(ApertureSession, AFeedWhoseEdgeDensityUnderflowsStillGetsItsRecordAndItsGraph) {
  // Outer face spherical: the 20 degree feed leaves the edge of this wide lens
  // at a density of exactly 0 in single precision, -infinity dB on the graph.
  TempFolder folder;
  const std::string design = "2\n3.113\n37.76 25.83\n8.041\n2\n21.45\n0.3776\nn\n";
  const std::string graph =
      "0 40 10\n-60 0 10\naperture.plt\nAperture radius\nDensity, dB\n"
      "n\ny\nFeed 20 degrees at -20 dB\n3 1\n2\nn\n";
  const auto run = runWithReplyFile(
      folder, "lens.out\n" + design + ANALYSE + "20 -20\ny\n" + graph + "y\n30 -10\n" +
                  LAST_FEED_AND_END);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  const std::string record =
      "\n Amplitude Taper Loss =  -17.61\n Feed Beamwidth =         20.00\n"
      " Beamwidth Level dB =    -20.00\n Aperture Taper dB =        Inf\n";
  const std::string output = readFile(folder.name("lens.out"));
  EXPECT_NE(output.find(record), std::string::npos) << output;
  EXPECT_NE(run.out.find(record + " Plot? y"), std::string::npos) << run.out;
  EXPECT_EQ(printedLosses(output).size(), 2u) << "the next feed follows in step";
  EXPECT_NE(run.out.find(" Try Another Design? n"), std::string::npos);
  // The hints show the values the graph can draw, and the console says what is left out.
  const size_t hints = run.out.find(" Y axis limits: ");
  ASSERT_NE(hints, std::string::npos);
  EXPECT_EQ(run.out.substr(hints, 60).find("Inf"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" Samples without a finite value left out of the curve: "),
            std::string::npos);

  // The graph: the lit part of the aperture drawn, no field of asterisks, no NaN.
  const std::string plot = readFile(folder.name("aperture.plt"));
  EXPECT_EQ(plot.find('*'), std::string::npos);
  for (const char* word : {"nan", "NaN", "inf", "Inf"}) {
    EXPECT_EQ(plot.find(word), std::string::npos) << word;
  }
  size_t penDown = 0;
  for (size_t at = plot.find("PD;PA"); at != std::string::npos; at = plot.find("PD;PA", at + 1)) {
    ++penDown;
  }
  EXPECT_GT(penDown, 60u) << "the curve through the lit samples";
  EXPECT_NE(plot.find("LBFeed 20 degrees at -20 dB"), std::string::npos);
}

// The same page read by outside tools: hp2xx, and the program's own SVG page
// checked by xmllint and rendered by rsvg-convert.
TEST(ApertureSession, TheGraphOfAnUnderflowingFeedRenders) {
  TempFolder folder;
  const auto run = runWithReplyFile(
      folder, "lens.out\n2\n3.113\n37.76 25.83\n8.041\n2\n21.45\n0.3776\nn\n" + ANALYSE +
                  "20 -20\ny\n0 40 10\n-60 0 10\naperture.plt\nAperture radius\nDensity, dB\n"
                  "n\nn\n3 1\n2\nn\n"
                  "n\nn\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string plot = folder.name("aperture.plt");
  if (lenstest::hp2xxInstalled()) {
    EXPECT_TRUE(lenstest::renderedCleanly(lenstest::renderWithHp2xx(folder, plot)));
  } else {
    std::cout << "hp2xx is not installed; the plot file was not rendered by it\n";
  }
  const auto svg = lenstest::runWithArguments(folder, {"svg", "aperture.plt"});
  EXPECT_EQ(svg.status, 0) << svg.errors;
  EXPECT_EQ(svg.out, "aperture.svg\n");
  EXPECT_EQ(svg.errors, "");
  const std::string page = folder.name("aperture.svg");
  EXPECT_EQ(readFile(page).find("NaN"), std::string::npos);
  EXPECT_EQ(readFile(page).find("nan"), std::string::npos);
  LENS_REQUIRE_SVG_TOOLS();
  EXPECT_TRUE(lenstest::wellFormedXml(page));
  EXPECT_TRUE(lenstest::renderSvg(page, folder.name("aperture.png"), 50));
}

}  // namespace
