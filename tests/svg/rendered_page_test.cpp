// SVG pages of the program's plot files, checked by outside tools: xmllint
// reads them as XML, rsvg-convert renders them, and the rendered image is
// looked at pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#ifdef LENS_HAVE_PNG
#include <png.h>
#endif

#include "svg/render.h"
#include "svg/rendering.h"
#include "temp_folder.h"

namespace {

using lenstest::readFile;
using lenstest::TempFolder;

constexpr int DPI = 100;
constexpr double PAGE_WIDTH = 11.0;  // inches, the letter page on its side
constexpr double PAGE_HEIGHT = 8.5;

std::string fixture(const std::string& name) { return std::string(LENS_FIXTURES) + "/" + name; }

// The SVG page of a plot-file fixture, written into the folder.
std::string svgPageOf(const TempFolder& folder, const std::string& plotFixture) {
  const std::string svgFile = folder.name("page.svg");
  std::ofstream out(svgFile, std::ios::binary);
  const auto warnings = svg::renderPlotFile(fixture(plotFixture), out);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  return svgFile;
}

TEST(RenderedPage, ThePictureAndAGraphPageAreXmlAndRender) {
  LENS_REQUIRE_SVG_TOOLS();
  for (const std::string plot : {"svg/first-lens.plt", "e2e/plots_faces.plt", "e2e/plots_aperture.plt",
                                  "picture/vertical_axis.plt"}) {
    TempFolder folder;
    const std::string page = svgPageOf(folder, plot);
    EXPECT_TRUE(lenstest::wellFormedXml(page)) << plot;
    EXPECT_TRUE(lenstest::renderSvg(page, folder.name("page.png"), DPI)) << plot;
  }
}

#ifdef LENS_HAVE_PNG

// A grey image, one byte per pixel, rows from the top of the page.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> grey;
  bool ink(int col, int row) const { return grey[static_cast<size_t>(row) * width + col] < 200; }
  // Ink pixels in a box given in inches from the page's lower-left corner.
  int inkIn(double left, double bottom, double right, double top) const {
    int count = 0;
    for (int row = static_cast<int>((PAGE_HEIGHT - top) * DPI); row < (PAGE_HEIGHT - bottom) * DPI; ++row) {
      for (int col = static_cast<int>(left * DPI); col < right * DPI; ++col) count += ink(col, row);
    }
    return count;
  }
};

Image readPng(const std::string& file) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  Image image;
  if (!png_image_begin_read_from_file(&png, file.c_str())) return image;
  png.format = PNG_FORMAT_GRAY;
  image.grey.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.grey.data(), 0, nullptr)) return {};
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  return image;
}

Image rendered(const TempFolder& folder, const std::string& svgFile) {
  const std::string png = folder.name("rendered.png");
  EXPECT_TRUE(lenstest::renderSvg(svgFile, png, DPI));
  return readPng(png);
}

// Ink in the band along the page's edges: what a page that runs off the paper shows.
int inkAtThePageEdge(const Image& image, double band) {
  return image.inkIn(0, 0, PAGE_WIDTH, band) + image.inkIn(0, PAGE_HEIGHT - band, PAGE_WIDTH, PAGE_HEIGHT) +
         image.inkIn(0, 0, band, PAGE_HEIGHT) + image.inkIn(PAGE_WIDTH - band, 0, PAGE_WIDTH, PAGE_HEIGHT);
}

// The graph page with both faces, a legend and two title lines; its frame
// runs from (1.5, 1.2) to (8.7, 6.0) inches, the legend to its right.
TEST(RenderedPage, TheGraphPageHasInkInsideItsFrameAndNoneOffThePage) {
  LENS_REQUIRE_SVG_TOOLS();
  TempFolder folder;
  const Image image = rendered(folder, svgPageOf(folder, "e2e/plots_faces.plt"));
  ASSERT_EQ(image.width, PAGE_WIDTH * DPI);
  ASSERT_EQ(image.height, PAGE_HEIGHT * DPI);
  EXPECT_GT(image.inkIn(1.55, 1.25, 8.65, 5.95), 2000);  // grid and both faces
  EXPECT_GT(image.inkIn(8.75, 5.0, 10.9, 6.0), 50);      // the legend
  EXPECT_GT(image.inkIn(1.5, 6.0, 8.7, 6.6), 200);       // the title lines
  EXPECT_GT(image.inkIn(1.0, 0.7, 9.0, 1.15), 200);      // x labels and title
  EXPECT_EQ(inkAtThePageEdge(image, 0.5), 0);
}

// Labels drawn at the start-up size (the page has no character-size record
// before its numbers) clear the frame: with the lines taken out, nothing is
// left on the frame's edges.
TEST(RenderedPage, NoLabelLiesOverTheFrame) {
  LENS_REQUIRE_SVG_TOOLS();
  for (const auto& [plot, right, top] : {std::tuple{"e2e/plots_faces.plt", 8.7, 6.0},
                                         std::tuple{"e2e/plots_aperture.plt", 9.0, 6.2}}) {
    TempFolder folder;
    std::ifstream in(svgPageOf(folder, plot));
    std::string textOnly;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("<path", 0) != 0) textOnly += line + "\n";
    }
    const std::string textFile = folder.file("text.svg", textOnly);
    const Image image = rendered(folder, textFile);
    ASSERT_GT(image.inkIn(0, 0, PAGE_WIDTH, PAGE_HEIGHT), 1000) << plot << ": labels were drawn";
    const double edge = 1.5 / DPI;  // a pixel and a half each side of a frame line
    EXPECT_EQ(image.inkIn(1.5 - edge, 1.2, 1.5 + edge, top), 0) << plot << ": left edge";
    EXPECT_EQ(image.inkIn(right - edge, 1.2, right + edge, top), 0) << plot << ": right edge";
    EXPECT_EQ(image.inkIn(1.5, 1.2 - edge, right, 1.2 + edge), 0) << plot << ": bottom edge";
    EXPECT_EQ(image.inkIn(1.5, top - edge, right, top + edge), 0) << plot << ": top edge";
  }
}

TEST(RenderedPage, TheLensPictureStaysOnThePage) {
  LENS_REQUIRE_SVG_TOOLS();
  TempFolder folder;
  const Image image = rendered(folder, svgPageOf(folder, "svg/first-lens.plt"));
  EXPECT_GT(image.inkIn(0, 0, PAGE_WIDTH, PAGE_HEIGHT), 2000);
  EXPECT_EQ(inkAtThePageEdge(image, 0.1), 0);
}

#else

TEST(RenderedPage, PixelChecks) {
  GTEST_SKIP() << "libpng was not found when the tests were built (apt-get install libpng-dev); "
                  "the rendered pages were not looked at";
}

#endif

}  // namespace
