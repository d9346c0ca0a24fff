#include "picture/lenpic.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "numeric/one_based.h"
#include "records/format.h"

namespace picture {
namespace {

using records::CONSOLE_OUT;
using records::freeValue;
using records::I;
using records::NL;

constexpr float CROSS_ARM = 0.2f;  // inches on each side of the feed
constexpr int32_t NO_RAY = 0;      // a ray number of 0 or less ends the picking

// The meridian section: entry k of each array belongs to ray k, k = 1..M.
struct Section {
  numeric::View1<const float> R1, Z1, R2, Z2;
  int32_t M;
};

Section sectionOf(std::span<const float> R1, std::span<const float> Z1, std::span<const float> R2,
                  std::span<const float> Z2) {
  if (Z1.size() != R1.size() || R2.size() != R1.size() || Z2.size() != R1.size()) {
    throw std::invalid_argument("lens picture: the faces differ in number of entries");
  }
  return {{R1.data()}, {Z1.data()}, {R2.data()}, {Z2.data()}, static_cast<int32_t>(R1.size())};
}

// Places design points (z, r) on the page: scaled, then shifted to the feed.
struct PageMap {
  float s;
  float X0;
  float Y0;
  int32_t orientation;  // 1 axis along x; anything else axis along y

  float x(float z, float r) const { return orientation == 1 ? s * z + X0 : s * r + X0; }
  float y(float z, float r) const { return orientation == 1 ? s * r + Y0 : s * z + Y0; }
};

void moveTo(plot::Plotter& plot, int32_t penCode, const PageMap& page, float z, float r) {
  plot.MOVEAP(penCode, page.x(z, r), page.y(z, r));
}

void drawFeedCross(plot::Plotter& plot, float X0, float Y0) {
  plot.MOVEAP(plot::PEN_UP, X0 - CROSS_ARM, Y0);
  plot.MOVEAP(plot::PEN_DOWN, X0 + CROSS_ARM, Y0);
  plot.MOVEAP(plot::PEN_UP, X0, Y0 - CROSS_ARM);
  plot.MOVEAP(plot::PEN_DOWN, X0, Y0 + CROSS_ARM);
}

// One face as its own polyline across the whole diameter.
void drawFace(plot::Plotter& plot, const PageMap& page, numeric::View1<const float> Z,
              numeric::View1<const float> R, int32_t M) {
  for (int32_t k = 1; k <= M; ++k)
    moveTo(plot, k == 1 ? plot::PEN_UP : plot::PEN_DOWN, page, Z(k), R(k));
}

// Ray k from the feed through both faces, then parallel to the axis to the
// output plane zp (backwards along the same line when zp lies before the face).
void drawRay(plot::Plotter& plot, const PageMap& page, const Section& lens, int32_t k, float zp) {
  plot.MOVEAP(plot::PEN_UP, page.X0, page.Y0);
  moveTo(plot, plot::PEN_DOWN, page, lens.Z1(k), lens.R1(k));
  moveTo(plot, plot::PEN_DOWN, page, lens.Z2(k), lens.R2(k));
  moveTo(plot, plot::PEN_DOWN, page, zp, lens.R2(k));
}

// One whole number, asked for until `refusal` has nothing against it.
template <class Refusal>
int32_t askNumber(records::DialogueIo& io, const char* question, Refusal refusal) {
  int32_t value = 0;
  io.askUntilAccepted(
      [&] {
        io.channels().prompt(CONSOLE_OUT, question);
        io.replies().values(value);
      },
      [&] { return refusal(value); });
  return value;
}

// Rays picked one by one until a number of 0 or less; numbers beyond the last
// entry have no ray, so they are refused and the question comes again.
void drawSelectedRays(records::DialogueIo& io, plot::Plotter& plot, const PageMap& page,
                      const Section& lens, float zp) {
  for (;;) {
    const int32_t k = askNumber(
        io, " Enter ray number (0 terminates) ", [&](int32_t ray) -> std::optional<std::string> {
          if (ray <= lens.M) return std::nullopt;
          return " No ray " + freeValue(ray) + "; rays are numbered 1 to " + freeValue(lens.M);
        });
    if (k <= NO_RAY) return;
    drawRay(plot, page, lens, k, zp);
  }
}

// The spacing of a ray series; a series needs a spacing of at least 1.
int32_t askModulo(records::DialogueIo& io) {
  return askNumber(io, " Enter modulo on rays ", [](int32_t modulo) -> std::optional<std::string> {
    if (modulo >= 1) return std::nullopt;
    return std::string(" The modulo must be 1 or more");
  });
}

// Rays 1, 1 + m, 1 + 2m, ... up to M. Counted in 64 bits so a large
// modulo cannot overflow the next ray number.
void drawRaySeries(plot::Plotter& plot, const PageMap& page, const Section& lens, float zp,
                   int32_t modulo) {
  for (int64_t k = 1; k <= lens.M; k += modulo) {
    drawRay(plot, page, lens, static_cast<int32_t>(k), zp);
  }
}

}  // namespace

void LENPIC(records::DialogueIo& io, plot::Plotter& plot, std::span<const float> R1,
            std::span<const float> Z1, std::span<const float> R2, std::span<const float> Z2) {
  const Section lens = sectionOf(R1, Z1, R2, Z2);
  records::Channels& channels = io.channels();
  records::ReplyReader& replies = io.replies();

  channels.prompt(CONSOLE_OUT, " Picture of lens design; Enter plot file ");
  const std::string name = replies.text(records::FILE_NAME_WIDTH);  // never echoed
  plot.openPage(name);

  PageMap page{0.0f, 0.0f, 0.0f, 0};
  channels.prompt(CONSOLE_OUT, " Enter scale factor ");
  replies.values(page.s);
  channels.prompt(CONSOLE_OUT, " Enter location of feed on plot ");
  replies.values(page.X0, page.Y0);
  channels.prompt(CONSOLE_OUT, " Enter pen ");
  int32_t outlinePen = 0;
  replies.values(outlinePen);
  plot.PPEN(outlinePen);

  drawFeedCross(plot, page.X0, page.Y0);

  channels.prompt(CONSOLE_OUT, " Enter orientation of axis: 1 Hor., 2 Vert. ");
  replies.values(page.orientation);
  drawFace(plot, page, lens.Z1, lens.R1, lens.M);
  drawFace(plot, page, lens.Z2, lens.R2, lens.M);

  channels.prompt(CONSOLE_OUT, I(4, lens.M), " Ray paths", NL,
                  " Pick rays: 0 none, 1 selected, 2 even spaced series ");
  int32_t choice = 0;
  replies.values(choice);
  if (choice > 0) {
    channels.prompt(CONSOLE_OUT, " Enter location of output plane (unscaled) ");
    float zp = 0.0f;
    replies.values(zp);
    channels.prompt(CONSOLE_OUT, " Enter pen ");
    int32_t rayPen = 0;
    replies.values(rayPen);
    plot.PPEN(rayPen);
    if (choice == 1) drawSelectedRays(io, plot, page, lens, zp);
    if (choice == 2) drawRaySeries(plot, page, lens, zp, askModulo(io));
  }

  plot.closePage();
}

}  // namespace picture
