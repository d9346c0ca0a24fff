// The section drawing as a reader gets it: xmllint reads it, rsvg-convert
// renders it at its printed size, and every label of it, rendered on its own,
// leaves ink of the drawing's text height where the drawing puts it, in every
// length unit (a design in metres once drew no labels, one in inches garbled ones).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "browser.h"
#include "outside_tools.h"
#include "run_program.h"
#include "temp_folder.h"

namespace {

using lenstest::readFile;
using lenstest::runArguments;
using lenstest::TempFolder;

constexpr int DPI = 150;
constexpr double TEXT_MM = 3.5;  // the drawing's text height

double pixels(double millimetres) { return millimetres / 25.4 * DPI; }

int statusOf(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()); }

lenstest::Grey rendered(const TempFolder& folder, const std::string& svg, const std::string& name) {
  const std::string svgFile = folder.file(name + ".svg", svg), pngFile = folder.name(name + ".png");
  const std::string dpi = std::to_string(DPI);
  EXPECT_EQ(statusOf("rsvg-convert -d " + dpi + " -p " + dpi + " -b white -f png -o '" + pngFile + "' '" + svgFile + "'"), 0);
  return lenstest::readGrey(pngFile);
}

struct InkBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

InkBox inkBox(const lenstest::Grey& image) {
  InkBox box;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!image.ink(x, y)) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    }
  }
  return box;
}

// The ink's extent along a label turned by `degrees` (clockwise, as SVG
// turns it) and across it.
std::pair<double, double> inkExtent(const lenstest::Grey& image, double degrees) {
  const double turn = degrees * std::acos(-1.0) / 180.0;
  const double ax = std::cos(turn), ay = std::sin(turn);  // along the text, y down
  double lowAlong = INFINITY, highAlong = -INFINITY, lowAcross = INFINITY, highAcross = -INFINITY;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!image.ink(x, y)) continue;
      const double along = x * ax + y * ay, across = -x * ay + y * ax;
      lowAlong = std::min(lowAlong, along);
      highAlong = std::max(highAlong, along);
      lowAcross = std::min(lowAcross, across);
      highAcross = std::max(highAcross, across);
    }
  }
  return {highAlong - lowAlong + 1, highAcross - lowAcross + 1};
}

double attribute(const std::string& element, const std::string& name) {
  std::smatch m;
  const std::regex pattern(" " + name + "=\"(-?[0-9.e+-]+)");
  return std::regex_search(element, m, pattern) ? std::stod(m[1]) : NAN;
}

// One lens in each unit, its numbers sized for that unit.
const struct {
  const char* unit;
  const char* lens;
} DESIGNS[] = {
    {"m", "--radius 0.03 --edge-distance 0.04 --edge-thickness 0.0015"},
    {"in", "--radius 1.2 --edge-distance 1.6 --edge-thickness 0.06"},
    {"mm", "--radius 30 --edge-distance 40 --edge-thickness 1.5"},
    {"cm", "--radius 300 --edge-distance 400 --edge-thickness 15"},
    {"", "--radius 30 --edge-distance 40 --edge-thickness 1.5"},
};

TEST(SectionDrawing, RendersAtItsPrintedSizeWithEveryLabelInEveryUnit) {
  if (!lenstest::commandInstalled("rsvg-convert") || !lenstest::commandInstalled("xmllint")) {
    GTEST_SKIP() << "xmllint or rsvg-convert is not installed (apt-get install libxml2-utils librsvg2-bin)";
  }
#ifndef LENS_HAVE_PNG
  GTEST_SKIP() << "libpng was not found when the tests were built (apt-get install libpng-dev)";
#endif
  for (const auto& design : DESIGNS) {
    SCOPED_TRACE(design.unit);
    TempFolder folder;
    const std::string unit = *design.unit ? std::string(" --unit ") + design.unit : "";
    const auto run = runArguments(folder, std::string("design --side inner --eps 2.56 --samples 4 ") + design.lens +
                                              unit + " --svg lens.svg");
    ASSERT_EQ(run.status, 0) << run.out << run.errors;
    const std::string svg = readFile(folder.name("lens.svg"));
    EXPECT_EQ(statusOf("xmllint --noout '" + folder.name("lens.svg") + "'"), 0);

    // Printed size: width and height in millimetres, one user unit a millimetre.
    std::smatch size;
    ASSERT_TRUE(std::regex_search(
        svg, size, std::regex("viewBox=\"(\\S+) (\\S+) (\\S+) (\\S+)\" width=\"(\\S+)mm\" height=\"(\\S+)mm\"")));
    const double left = std::stod(size[1]), top = std::stod(size[2]), width = std::stod(size[3]);
    EXPECT_EQ(std::stod(size[5]), width);
    EXPECT_EQ(std::stod(size[6]), std::stod(size[4]));
    EXPECT_LE(width, 180.0);  // A4 less its margins
    const lenstest::Grey whole = rendered(folder, svg, "whole");
    EXPECT_NEAR(whole.width, pixels(width), 1.0);

    // Each label alone on the page: ink as high as the text (across a turned
    // label), at the place the drawing gives it.
    const std::string head = svg.substr(0, svg.find("fill=\"#fff\"/>\n") + 14);
    std::vector<std::string> labels;
    for (auto at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
      labels.push_back(svg.substr(at, svg.find("</text>", at) + 7 - at));
    }
    ASSERT_GE(labels.size(), 7u);  // four dimensions, the bar, the scale, the feed
    for (std::size_t i = 0; i < labels.size(); ++i) {
      SCOPED_TRACE(labels[i]);
      const lenstest::Grey label = rendered(folder, head + labels[i] + "\n</svg>\n", "label");
      const InkBox box = inkBox(label);
      ASSERT_FALSE(box.empty()) << "no ink";
      std::smatch turned;
      const bool turns = std::regex_search(labels[i], turned, std::regex("rotate\\((-?[0-9.e+-]+)"));
      const auto [along, across] = inkExtent(label, turns ? std::stod(turned[1]) : 0.0);
      EXPECT_GE(across, 0.45 * pixels(TEXT_MM));
      EXPECT_LE(across, 1.3 * pixels(TEXT_MM));
      EXPECT_GE(along, 1.5 * pixels(TEXT_MM));  // words, not a blot
      const double x = pixels(attribute(labels[i], "x") - left), y = pixels(attribute(labels[i], "y") - top);
      const double reach = along + pixels(TEXT_MM);
      EXPECT_TRUE(x > box.left - reach && x < box.right + reach && y > box.top - reach && y < box.bottom + reach);
    }
  }
}

}  // namespace
