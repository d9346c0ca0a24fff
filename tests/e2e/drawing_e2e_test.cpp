// The workshop's files through the built program: the drawing renders at its
// sheet's physical size with ink under every text it sets, its dimensions are
// those of closed forms, the profile table's heights are the exact faces',
// and bad options are refused with one line and no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#ifdef LENS_HAVE_PNG
#include <png.h>
#endif

#include "lens/lens_synthesis.h"
#include "run_program.h"
#include "svg/rendering.h"
#include "temp_folder.h"

namespace {

using lenstest::readFile;
using lenstest::TempFolder;

// A plano-convex lens, flat radiation-side face at D = 40, rim radius 10,
// n = 1.6, a rim ray of L = 1 inside: the feed-side face is the hyperbola
// sqrt(z^2 + r^2) = F0 + n (z - F0) through the rim (D - L, R), so the part
// is D - F0 long and 2 R wide everywhere.
constexpr double N = 1.6, R = 10, D = 40, L = 1;
const std::string FLAT_LENS = "design --side outer --eps 2.56 --radius 10 --edge-distance 40 --edge-thickness 1 "
                              "--unit mm";
double flatLensLength() {
  const double z = D - L;
  return D - (N * z - std::hypot(z, R)) / (N - 1);
}

std::string millimetres(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

lenstest::ProgramRun run(const TempFolder& folder, const std::string& arguments) {
  return lenstest::runArguments(folder, arguments);
}

std::size_t filesIn(const TempFolder& folder) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.name(""))) count += entry.is_regular_file();
  return count;
}

struct SvgText {
  double x, y, size;
  bool middle, turned;
  std::string words;
};

std::vector<SvgText> textsOf(const std::string& svg) {
  const std::regex element("<text x=\"([-0-9.]+)\" y=\"([-0-9.]+)\" font-family=\"[^\"]*\" font-size=\"([0-9.]+)\" "
                           "text-anchor=\"(\\w+)\" fill=\"#000\"( transform=\"[^\"]*\")?>([^<]*)</text>");
  std::vector<SvgText> texts;
  for (auto m = std::sregex_iterator(svg.begin(), svg.end(), element); m != std::sregex_iterator(); ++m) {
    texts.push_back({std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[3]), (*m)[4] == "middle",
                     (*m)[5].matched, (*m)[6]});
  }
  return texts;
}

TEST(Drawing, DimensionsOfAFlatFacedLensInClosedForm) {
  const TempFolder folder;
  const auto result = run(folder, FLAT_LENS + " --drawing sheet.svg --name Plano --material PTFE");
  ASSERT_EQ(result.status, 0) << result.errors;
  const std::string svg = readFile(folder.name("sheet.svg"));
  std::vector<std::string> words;
  for (const SvgText& t : textsOf(svg)) words.push_back(t.words);
  const auto has = [&words](const std::string& text) { return std::find(words.begin(), words.end(), text) != words.end(); };
  EXPECT_TRUE(has(millimetres(flatLensLength()))) << "overall length";
  EXPECT_TRUE(has("\u00D8" "20.000")) << "outside diameter";
  EXPECT_TRUE(has("Plano"));
  EXPECT_TRUE(has("PTFE"));
  EXPECT_TRUE(has("2.56"));
  EXPECT_TRUE(has("5:1")) << "a lens 3.1 mm long and 20 mm wide: 100 mm high at 5:1 fills the A4 sheet";
  EXPECT_TRUE(has(std::string("lensdesign ") + LENS_VERSION));
  EXPECT_NE(svg.find("width=\"297mm\" height=\"210mm\" viewBox=\"0 0 297 210\""), std::string::npos);
}

#ifdef LENS_HAVE_PNG

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> grey;
  // Dark pixels in a box in millimetres of the sheet at `dpi`.
  int inkIn(double left, double top, double right, double bottom, double dpi) const {
    const double px = dpi / 25.4;
    int count = 0;
    for (int row = std::max(0, static_cast<int>(top * px)); row < std::min(height, static_cast<int>(bottom * px) + 1); ++row) {
      for (int col = std::max(0, static_cast<int>(left * px)); col < std::min(width, static_cast<int>(right * px) + 1); ++col) {
        count += grey[static_cast<std::size_t>(row) * width + col] < 160;
      }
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

// Rendered at 96 dpi each sheet has its physical size in pixels (a part pixel
// counts whole: 420 mm is 1587.4 px), and each
// text the drawing sets (dimensions, notes, title block) leaves ink where it stands.
TEST(Drawing, RendersAtItsSheetSizeWithEveryTextInked) {
  LENS_REQUIRE_SVG_TOOLS();
  struct Case {
    const char* options;
    int width, height;
  };
  const Case cases[] = {
      {" --sheet A4", 1123, 794},
      {" --sheet A3 --density 1.05 --frequency 30 --aperture 30,-10 --name 'Lens 7' --project Demo", 1588, 1123},
  };
  // A meniscus: all three diameters differ, so every dimension is drawn.
  const std::string meniscus = "design --side inner --surface sphere --center -20 --eps 2.56 --radius 40 "
                               "--edge-distance 60 --edge-thickness 3 --unit mm --drawing sheet.svg";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const TempFolder folder;
    const auto result = run(folder, meniscus + c.options);
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(lenstest::wellFormedXml(folder.name("sheet.svg")));
    ASSERT_TRUE(lenstest::renderSvg(folder.name("sheet.svg"), folder.name("sheet.png"), 96));
    const Image image = readPng(folder.name("sheet.png"));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    const auto texts = textsOf(readFile(folder.name("sheet.svg")));
    EXPECT_GE(texts.size(), 30u);
    for (const SvgText& t : texts) {
      SCOPED_TRACE(t.words);
      std::size_t glyphs = 0;
      for (unsigned char ch : t.words) glyphs += (ch & 0xC0) != 0x80;
      const double along = 0.45 * t.size * static_cast<double>(glyphs), start = t.middle ? -along / 2 : 0.0;
      const int ink = t.turned ? image.inkIn(t.x - t.size, t.y - start - along, t.x, t.y - start, 96)
                               : image.inkIn(t.x + start, t.y - t.size, t.x + start + along, t.y, 96);
      EXPECT_GT(ink, static_cast<int>(glyphs)) << "no ink under the text";
    }
  }
}

#endif

// The table's rows run from the axis by a fiftieth of the widest rim. A
// feed-side sphere about the feed (radius Rs = hypot(R, D)) bends no ray: its
// heights are sqrt(Rs^2 - r^2), and the rim ray of length 1 runs on radially
// to the radiation-side rim at (Rs + 1) R / Rs.
TEST(ProfileTable, HeightsAreTheExactFaces) {
  const TempFolder folder;
  const auto result = run(folder, "design --side inner --surface sphere --center 0 --eps 2.56 --radius 10 "
                                  "--edge-distance 20 --edge-thickness 1 --profile-table table.csv");
  ASSERT_EQ(result.status, 0) << result.errors;
  const double Rs = std::hypot(10.0, 20.0), rim = (Rs + 1) * 10 / Rs;
  lens::LensRequest request;
  request.side = lens::Side::Inner;
  request.surface = lens::Surface::Sphere;
  request.epsilon = 2.56;
  request.radius = 10;
  request.edgeDistance = 20;
  std::istringstream table(readFile(folder.name("table.csv")));
  std::string line;
  std::getline(table, line);
  EXPECT_EQ(line, "r,feed_face_z,radiation_face_z");
  int rows = 0;
  double last = -1;
  while (std::getline(table, line)) {
    ++rows;
    const auto comma = line.find(','), second = line.find(',', comma + 1);
    const double r = std::stod(line.substr(0, comma));
    EXPECT_GT(r, last);
    last = r;
    const std::string feed = line.substr(comma + 1, second - comma - 1);
    if (r <= 10) {
      EXPECT_NEAR(std::stod(feed), std::sqrt(Rs * Rs - r * r), 1e-12 * Rs) << line;
      // The given face does not depend on the path: the trace's own point.
      EXPECT_EQ(std::stod(feed), lens::traceSample(request, r).sample.z1) << line;
    } else {
      EXPECT_TRUE(feed.empty()) << line;
    }
    EXPECT_FALSE(line.substr(second + 1).empty()) << line;
  }
  EXPECT_NEAR(last, rim, 1e-12 * rim);
  EXPECT_EQ(rows, 52) << "0 to the widest rim by a fiftieth of it, and the feed-side rim";
}

TEST(WorkshopOptions, BadValuesAreRefusedWithOneLineAndNoFile) {
  struct Case {
    const char* options;
    const char* says;
  };
  const Case cases[] = {
      {" --profile-table t.csv --profile-step 0", "--profile-step"},
      {" --profile-table t.csv --profile-step -1", "--profile-step"},
      {" --profile-table t.csv --profile-step 1e-9", "--profile-step"},
      {" --drawing d.svg --sheet A5", "--sheet"},
      {" --drawing d.svg --drawing-scale 0:1", "--drawing-scale"},
      {" --drawing d.svg --drawing-scale half", "--drawing-scale"},
      {" --drawing d.svg --drawing-scale 10:1", "--drawing-scale"},
      {" --sheet A3", "--drawing"},
      {" --drawing-scale 1:1", "--drawing"},
      {" --profile-step 1", "--profile-table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const TempFolder folder;
    const auto result = run(folder, FLAT_LENS + c.options + " --csv c.csv");
    EXPECT_EQ(result.status, 64);
    EXPECT_NE(result.errors.find(c.says), std::string::npos) << result.errors;
    EXPECT_EQ(filesIn(folder), 0u);
  }
}

TEST(Drawing, PdfThroughRsvgConvert) {
  if (!lenstest::commandInstalled("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  const TempFolder folder;
  const auto result = run(folder, FLAT_LENS + " --drawing sheet.PDF");
  ASSERT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(readFile(folder.name("sheet.PDF")).substr(0, 5), "%PDF-");
}

}  // namespace
