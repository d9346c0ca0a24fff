// Graphs as a user draws them: both lens faces on one page with a legend, a
// second page with the same layout, and the aperture distribution.
#include <gtest/gtest.h>

#include <string>

#include "hp2xx.h"
#include "run_program.h"

namespace {

using lenstest::readFile;
using lenstest::runWithReplyFile;
using lenstest::TempFolder;

// Flat inner face, dielectric constant 2.56, radius 10, edge 10, thickness 1,
// step 1; no tor file.
const std::string DESIGN = "lens.out\n1\n2.56\n10 10\n1\n1\n1\nn\n";

const std::string FACES_SESSION =
    DESIGN +
    // Feed-side face on a new layout, with both title lines and a legend.
    "1\n-12 12 6\n8 20 4\nfaces.plt\nRadius\nZ\n"
    "y\nLens faces\ny\nFlat feed side, dielectric constant 2.56\n"
    "3 1\n2\ny\nFeed side\nflat\n"
    // Radiation-side face on the same page, dashed, with its legend entry.
    "2\ny\n3 2\n3\ny\nRadiation side\nsynthesised\n"
    // Radiation-side face again, on a page of the same layout with a new lower title.
    "2\nn\ny\nradiation.plt\ny\nRadiation face\nn\n3 1\n4\nn\n"
    // Leave the menu; the aperture distribution of a 30 degree feed, graphed.
    "0\ny\n30 -10\ny\n"
    "n\nn\n0 12 2\n-100 0 20\naperture.plt\nAperture radius\nDensity, dB\n"
    "n\ny\nFeed 30 degrees at -10 dB\n3 1\n2\nn\n"
    // No other feed, no other design.
    "n\nn\n";

const char* const PLOT_FILES[] = {"faces.plt", "radiation.plt", "aperture.plt"};

std::string fixture(const std::string& name) {
  return readFile(std::string(LENS_FIXTURES) + "/e2e/" + name);
}

TEST(PlotSession, FacesAndApertureGraphsMatchTheirFixtures) {
  TempFolder folder;
  const auto run = runWithReplyFile(folder, FACES_SESSION);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.out, fixture("plots_session.console"));
  for (const std::string name : PLOT_FILES) {
    EXPECT_EQ(readFile(folder.name(name)), fixture("plots_" + name)) << name;
  }
}

TEST(PlotSession, EveryPlotFileRendersWithHp2xx) {
  LENS_REQUIRE_HP2XX();
  TempFolder folder;
  const auto run = runWithReplyFile(folder, FACES_SESSION);
  ASSERT_EQ(run.status, 0) << run.errors;
  for (const std::string name : PLOT_FILES) {
    EXPECT_TRUE(lenstest::renderedCleanly(lenstest::renderWithHp2xx(folder, folder.name(name))))
        << name;
  }
}

TEST(PlotSession, SamePageAfterTheLensPictureStartsANewPage) {
  TempFolder folder;
  const auto run = runWithReplyFile(
      folder, DESIGN +
                  // Feed-side face, then the lens picture, which closes its own file.
                  "1\n-12 12 6\n8 20 4\nfaces.plt\nRadius\nZ\nn\nn\n0 1\n2\nn\n"
                  "3\npicture.plt\n0.3\n1 5\n1\n1\n2\n30\n2\n2\n"
                  // The radiation-side face asked onto the same page: a new layout follows.
                  "2\ny\nn\n-12 12 6\n8 20 4\nface2.plt\nRadius\nZ\nn\nn\n0 1\n2\nn\n"
                  "0\nn\nn\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.out.find(" Plot on Same Page? y                   \n"
                             " The plot file is closed; the curve goes on a new page\n"
                             " Use same plot layout? "),
            std::string::npos);
  // Nothing was drawn on the picture's closed file.
  EXPECT_EQ(run.out.find("drawing skipped"), std::string::npos);
  const std::string page = readFile(folder.name("face2.plt"));
  EXPECT_EQ(page.rfind("IN;\nSP2;\nPU;PA", 0), 0u) << page.substr(0, 40);
  EXPECT_NE(page.find("LBRadius\n"), std::string::npos);
}

}  // namespace
