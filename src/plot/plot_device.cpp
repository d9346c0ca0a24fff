#include "plot/plot_device.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "files/exit_status.h"
#include "records/format.h"

namespace plot {
namespace {

constexpr int32_t PLOT_CHANNEL = records::PLOT_FILE;
constexpr char END_OF_TEXT = '\x03';
constexpr int32_t SCREEN = 1;
// The scaling points of every page: a 10.16-inch square in thousandths.
constexpr int32_t PAGE_THOUSANDTHS = 10160;
// The heads of a move record, pen up and pen down.
constexpr std::string_view MOVE_UP = "PU;PA";
constexpr std::string_view MOVE_DOWN = "PD;PA";

// A real turned into an integer field value; values beyond the 32-bit range
// (and NaN) become the largest integer, which prints as asterisks.
int32_t saturated(double value) {
  if (!(value > -2147483648.0 && value < 2147483647.0)) {
    return value < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(value);
}

// Inches as thousandths; the products with 1000 are exact in double precision.
int32_t thousandths(float inches) {
  return saturated(std::trunc(static_cast<double>(inches) * 1000.0));
}

// Scale factor of the span between two scaling points (9999, not 10000, units
// per span). Coinciding points have no span; positions then pass unscaled.
float scaleOver(int32_t low, int32_t high) {
  const int64_t span = static_cast<int64_t>(high) - low;
  return span == 0 ? 1.0f : 9999.0f / static_cast<float>(span);
}

}  // namespace

void PlotDevice::PINITF(int32_t device, std::string_view name) {
  if (device == SCREEN) {
    channels_.writeFree(records::CONSOLE_OUT, "VGA NOT SUPPORTED ");
    throw files::StopRun(files::EXIT_UNSUPPORTED_DEVICE, "plot device 1 is not supported");
  }
  openPage(name);
}

void PlotDevice::beginPage(std::string_view name) {
  // Any open file is closed first (opening the channel again would do it too).
  if (channel_ != 0) channels_.close(PLOT_CHANNEL);
  channels_.openWrite(PLOT_CHANNEL, std::string(name));
  closedNoticeGiven_ = false;
  SPLOT(-3, 0, 0, PAGE_THOUSANDTHS, PAGE_THOUSANDTHS);
}

void PlotDevice::selectPen(int32_t pen) { SPLOT(1, 0, 0, pen, 0); }

void PlotDevice::moveTo(bool penDown, float x, float y) {
  SPLOT(1, penDown ? PEN_DOWN : PEN_UP, 1, thousandths(x), thousandths(y));
}

void PlotDevice::setCharacterSize(CharacterSize size) {
  const float w = (size.width * 2.5f) / 1.5f;
  const float h = (size.height * 2.5f) / 1.5f;
  write("SI", records::FieldF{6, 3, w}, ',', records::FieldF{6, 3, h}, ';');
}

void PlotDevice::SPLOT(int32_t command, int32_t a, int32_t b, int32_t c, int32_t d) {
  if (command == -3) {
    channel_ = PLOT_CHANNEL;
    write("IN;");
    sx_ = scaleOver(a, c);
    sy_ = scaleOver(b, d);
    p1x_ = a;
    p1y_ = b;
    return;
  }
  if (command != 1 || channel_ == 0) return;
  if (b == 0) {
    write("SP", records::FieldI{1, c}, ';');
    return;
  }
  if (a != PEN_UP && a != PEN_DOWN) return;
  // Quotients by the single-precision scale factors, in double precision.
  const int32_t px = saturated(std::trunc(c / static_cast<double>(sx_)) + p1x_);
  const int32_t py = saturated(std::trunc(d / static_cast<double>(sy_)) + p1y_);
  write(a == PEN_UP ? MOVE_UP : MOVE_DOWN, records::FieldI{6, px}, ',', records::FieldI{6, py}, ';');
}

void PlotDevice::drawLabel(std::string_view text) {
  write("LB", text);
  write(' ', END_OF_TEXT);
}

void PlotDevice::drawLegendLabel(std::string_view text) {
  write("DI1.,0.;LB", text);
  write(END_OF_TEXT);
}

void PlotDevice::setTextDirection(bool upward) { write(upward ? " DI0.,1." : " DI1.,0."); }

bool PlotDevice::writable() {
  if (channel_ == 0) return false;  // nothing is drawn before the first plot file
  if (!channels_.isOpen(channel_)) {
    // The lens picture closes its file when done; drawing that follows
    // without a new plot file is refused once, aloud, and never written.
    if (!closedNoticeGiven_) {
      channels_.writeFree(records::CONSOLE_OUT,
                          "Plot file is closed; drawing skipped until a new plot file is opened");
      closedNoticeGiven_ = true;
    }
    return false;
  }
  return true;
}

}  // namespace plot
