// The report and the demo's index page in a real browser: loaded without a
// console message, every figure inked inside its box, nothing outside the
// page, at a screen's width and at the printable width of A4 paper; and the
// report's numbers read back against the program's JSON.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "browser.h"
#include "run_program.h"
#include "temp_folder.h"

namespace {

using lenstest::Box;
using lenstest::Browser;
using lenstest::runArguments;
using lenstest::TempFolder;

// A screen's width, and A4's printable width at 96 px per inch (210 mm less 15 mm margins).
constexpr int WIDTHS[] = {1280, 680};

// The report of a lens with two feeds, with the JSON and other files of the same run.
constexpr const char* TWO_FEEDS =
    "design --side inner --eps 2.56 --radius 30 --edge-distance 40 --edge-thickness 1.5 --step 0.5 --unit mm "
    "--frequency 30 --density 2.2 --aperture 30,-10 --feed cosq:40,-12 --csv lens.csv --svg lens.svg "
    "--json lens.json --report report.html";

// The ink of each figure lies inside it, clear of its edges (nothing
// clipped), and nothing is inked beyond the body or the window.
void expectFiguresInkedInsideThePage(const Browser& browser, const TempFolder& folder, const std::string& page,
                                     const std::vector<std::string>& kinds) {
  std::string console;
  const std::string dom = browser.load(page, WIDTHS[0], 900, console);
  EXPECT_EQ(console, "") << "console messages while loading " << page;
  ASSERT_NE(dom.find("</html>"), std::string::npos) << "no DOM for " << page;
  // The measuring copy sits beside the page, so that what it links resolves alike.
  const std::string beside = (std::filesystem::path(page).parent_path() / "measured.html").string();
  std::ofstream(beside, std::ios::binary) << lenstest::withMeasuringScript(lenstest::readFile(page));
  for (const int width : WIDTHS) {
    SCOPED_TRACE("window " + std::to_string(width) + " px wide");
    std::string ignored;
    const lenstest::Layout layout = lenstest::readLayout(browser.load(beside, width, 900, ignored));
    ASSERT_GT(layout.pageHeight, 0) << "the measuring script did not run";
    EXPECT_LE(layout.pageWidth, width) << "the page is wider than the window";
    ASSERT_EQ(layout.figures.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(layout.figures[i].first, kinds[i]);

    const std::string png = folder.name("page-" + std::to_string(width) + ".png");
    ASSERT_TRUE(browser.screenshot(page, width, layout.pageHeight, png));
    const lenstest::Grey image = lenstest::readGrey(png);
    ASSERT_EQ(image.width, width);
    for (const auto& [kind, box] : layout.figures) {
      SCOPED_TRACE(kind);
      const long area = static_cast<long>(box.right - box.left) * (box.bottom - box.top);
      ASSERT_GT(area, 100 * 100) << "a figure too small to read";
      EXPECT_GT(image.inkIn(box), area / 200) << "too little ink in the figure";
      if (kind.find("drawing") != std::string::npos || kind.find("chart") != std::string::npos) {
        // Nothing at the drawing's own edge: no text or line cut off by its frame.
        const Box edges[] = {{box.left, box.top, box.right, box.top + 2},
                             {box.left, box.bottom - 2, box.right, box.bottom},
                             {box.left, box.top, box.left + 2, box.bottom},
                             {box.right - 2, box.top, box.right, box.bottom}};
        for (const Box& edge : edges) EXPECT_EQ(image.inkIn(edge), 0) << "ink at the drawing's edge";
      }
    }
    // The margins beside the body stay blank.
    EXPECT_EQ(image.inkIn({0, 0, layout.body.left - 1, image.height}), 0);
    EXPECT_EQ(image.inkIn({layout.body.right + 1, 0, image.width, image.height}), 0);
  }
}

class ReportInBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!browser_.available()) GTEST_SKIP() << lenstest::NO_CHROMIUM;
#ifndef LENS_HAVE_PNG
    GTEST_SKIP() << "libpng was not found when the tests were built (apt-get install libpng-dev)";
#endif
  }
  TempFolder folder_;
  Browser browser_{folder_};
};

TEST_F(ReportInBrowser, ReportOfTwoFeedsLoadsCleanWithEveryFigureOnThePage) {
  const auto run = runArguments(folder_, TWO_FEEDS);
  ASSERT_EQ(run.status, 0) << run.out << run.errors;
  expectFiguresInkedInsideThePage(browser_, folder_, folder_.name("report.html"),
                                  {"drawing", "chart.budget", "chart.aperture", "chart.pattern", "chart.budget",
                                   "chart.aperture", "chart.pattern"});
  // Each file of the run is linked by its name beside the page.
  const std::string page = lenstest::readFile(folder_.name("report.html"));
  for (const char* file : {"lens.csv", "lens.svg", "lens.json"}) {
    EXPECT_NE(page.find(std::string("<a href=\"./") + file + "\">"), std::string::npos) << file;
  }
}

// Printed on A4, the report of two feeds takes two pages: the results and the
// section first, then both feeds' budgets and charts, the request and the files.
TEST_F(ReportInBrowser, ReportOfTwoFeedsPrintsOnTwoPagesOfA4) {
  ASSERT_EQ(runArguments(folder_, std::string(TWO_FEEDS) + " --name Horn-lens --project Link --material PTFE").status,
            0);
  const std::string pdf = folder_.name("report.pdf");
  ASSERT_TRUE(browser_.print(folder_.name("report.html"), pdf));
  const std::string document = lenstest::readFile(pdf);
  const std::regex page("/Type\\s*/Page[^s]");
  const auto pages = std::distance(std::sregex_iterator(document.begin(), document.end(), page), std::sregex_iterator());
  EXPECT_GE(pages, 1);
  EXPECT_LE(pages, 2);
  // A4: 595 by 842 points.
  std::smatch box;
  ASSERT_TRUE(std::regex_search(document, box, std::regex("/MediaBox\\s*\\[\\s*0 0 ([0-9.]+) ([0-9.]+)")));
  EXPECT_NEAR(std::stod(box[1]), 595.0, 1.0);
  EXPECT_NEAR(std::stod(box[2]), 842.0, 1.0);
}

// Compares each number in a keyed cell of a page (as the browser shows it)
// whose key starts with `prefix` (and, given `except`, not with it) with the
// JSON's number at that key, to the decimals shown. Returns how many.
int expectCellsAreTheJsonNumbers(const std::string& dom, const nlohmann::json& json, const std::string& prefix,
                                 const std::string& except = "") {
  const std::regex cell("data-key=\"([^\"]+)\">([^<]+)<");
  int compared = 0;
  for (auto m = std::sregex_iterator(dom.begin(), dom.end(), cell); m != std::sregex_iterator(); ++m) {
    const std::string key = (*m)[1], shown = (*m)[2];
    if (key.rfind(prefix, 0) != 0 || (!except.empty() && key.rfind(except, 0) == 0)) continue;
    SCOPED_TRACE(key + " = " + shown);
    const nlohmann::json::json_pointer pointer(key);
    if (!json.contains(pointer)) {
      ADD_FAILURE() << "not in the JSON";
      continue;
    }
    const auto point = shown.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(shown.size() - point - 1);
    const double value = json.at(pointer).get<double>();
    // Six significant digits where a cell shows them, else the decimals shown.
    const double tolerance = std::max(0.5 * std::pow(10.0, -decimals), 5e-6 * std::fabs(value));
    EXPECT_NEAR(std::stod(shown), value, tolerance * (1 + 1e-9) + 1e-12);
    ++compared;
  }
  return compared;
}

// Every number in a keyed cell of the report is the JSON's number at that
// key, to the decimals shown; every dimension, budget term, directivity,
// gain and beamwidth of both feeds is among them.
TEST_F(ReportInBrowser, NumbersOfTheReportAreTheNumbersOfTheJson) {
  ASSERT_EQ(runArguments(folder_, TWO_FEEDS).status, 0);
  std::string console;
  // The numbers as the browser shows them: read from its DOM, not the file.
  const std::string dom = browser_.load(folder_.name("report.html"), 1280, 900, console);
  const auto json = nlohmann::json::parse(lenstest::readFile(folder_.name("lens.json")));
  const int compared = expectCellsAreTheJsonNumbers(dom, json, "/");
  const char* required[] = {"/design/aperture_diameter", "/design/focal_distance", "/design/f_over_d",
                            "/design/center_thickness",  "/design/edge_thickness", "/design/volume",
                            "/design/mass_g"};
  for (const char* key : required) EXPECT_NE(dom.find(std::string("data-key=\"") + key + "\""), std::string::npos) << key;
  for (const char* feed : {"/feeds/0/", "/feeds/1/"}) {
    for (const char* term : {"budget_db/taper", "budget_db/spillover", "budget_db/reflection", "budget_db/dielectric",
                             "budget_db/total", "directivity_dbi", "gain_dbi", "pattern/hpbw_e_deg",
                             "pattern/hpbw_h_deg", "pattern/cross_peak_db"}) {
      EXPECT_NE(dom.find(std::string("data-key=\"") + feed + term + "\""), std::string::npos) << feed << term;
    }
  }
  // The dimensions, and per feed its budget, directivity, gain and pattern figures.
  EXPECT_GE(compared, 7 + 2 * (7 + 5));
}

// A sweep of the focal distance with two feeds: its chart and rows, then the
// design at the best point in full, as the design command reports it.
constexpr const char* SWEEP =
    "sweep --side inner --eps 2.56 --radius 30 --vary edge-distance=30:60:7 --edge-thickness 1.5 --step 0.5 "
    "--unit mm --frequency 30 --density 2.2 --aperture 30,-10 --feed cosq:40,-12 --plot gain --csv rows.csv "
    "--json rows.json --svg chart.svg --report sweep.html";

TEST_F(ReportInBrowser, SweepReportLoadsCleanWithItsRowsAndTheBestDesign) {
  const auto run = runArguments(folder_, SWEEP);
  ASSERT_EQ(run.status, 0) << run.out << run.errors;
  expectFiguresInkedInsideThePage(browser_, folder_, folder_.name("sweep.html"),
                                  {"chart.sweep", "drawing", "chart.budget", "chart.aperture", "chart.pattern",
                                   "chart.budget", "chart.aperture", "chart.pattern"});
  const std::string page = lenstest::readFile(folder_.name("sweep.html"));
  for (const char* file : {"rows.csv", "rows.json", "chart.svg"}) {
    EXPECT_NE(page.find(std::string("<a href=\"./") + file + "\">"), std::string::npos) << file;
  }

  // The rows are the sweep's JSON; the best design is what `design` gives at the best point.
  std::string console;
  const std::string dom = browser_.load(folder_.name("sweep.html"), 1280, 900, console);
  const auto rows = nlohmann::json::parse(lenstest::readFile(folder_.name("rows.json")));
  // Per row: the distance, the feed, the gain, both thicknesses, F/D, mass and total budget.
  EXPECT_EQ(expectCellsAreTheJsonNumbers(dom, rows, "/rows/"), 14 * 8);
  std::ostringstream best;
  best.precision(17);
  best << rows.at("/best/row/edge_distance_mm"_json_pointer).get<double>();
  const std::string design =
      "design --side inner --eps 2.56 --radius 30 --edge-distance " + best.str() +
      " --edge-thickness 1.5 --step 0.5 --unit mm --frequency 30 --density 2.2 --aperture 30,-10 "
      "--feed cosq:40,-12 --json best.json";
  const auto designed = runArguments(folder_, design);
  ASSERT_EQ(designed.status, 0) << design << "\n" << designed.out << designed.errors;
  const auto bestJson = nlohmann::json::parse(lenstest::readFile(folder_.name("best.json")));
  EXPECT_GE(expectCellsAreTheJsonNumbers(dom, bestJson, "/", "/rows/"), 7 + 2 * (7 + 5));
}

// make demo's index page: every example's plot pages and the reports of a
// design with two feeds and of a sweep, each link to a file that exists.
TEST_F(ReportInBrowser, DemoIndexLinksEveryExampleAndTheReport) {
  const std::string demo = folder_.name("demo");
  const auto made = lenstest::runProgram(
      folder_, {.arguments = {LENS_EXAMPLES "/demo.sh", LENS_PROGRAM, "demo"}, .program = "/bin/sh"});
  ASSERT_EQ(made.status, 0) << made.out << made.errors;
  const std::string index = demo + "/index.html";
  const std::string page = lenstest::readFile(index);
  const std::regex link("(?:href|src)=\"([^\"]+)\"");
  int links = 0;
  for (auto m = std::sregex_iterator(page.begin(), page.end(), link); m != std::sregex_iterator(); ++m, ++links) {
    EXPECT_TRUE(std::filesystem::exists(demo + "/" + std::string((*m)[1]))) << (*m)[1];
  }
  EXPECT_GT(links, 20);
  EXPECT_NE(page.find("href=\"two-feeds/report.html\""), std::string::npos);
  EXPECT_NE(page.find("href=\"focal-sweep/report.html\""), std::string::npos);
  // The plot pages of the four examples that plot, the section of the design and the sweep's chart.
  expectFiguresInkedInsideThePage(browser_, folder_, index, std::vector<std::string>(6, "figure"));
  // The reports it links are clean too.
  for (const char* report : {"/two-feeds/report.html", "/focal-sweep/report.html"}) {
    std::string console;
    browser_.load(demo + report, 1280, 900, console);
    EXPECT_EQ(console, "") << report;
  }
}

}  // namespace
