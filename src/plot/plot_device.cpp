#include "plot/plot_device.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "records/format.h"
#include "records/replies.h"

namespace plot {
namespace {

using records::F;
using records::I;

constexpr int32_t PLOT_CHANNEL = records::PLOT_FILE;
constexpr char END_OF_TEXT = '\x03';

// A real turned into an integer field value; values beyond the 32-bit range
// (and NaN) become the largest integer, which prints as asterisks.
int32_t saturated(double value) {
  if (!(value > -2147483648.0 && value < 2147483647.0)) {
    return value < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(value);
}

// Pen state of a dash-pattern step: +1 down, -1 up.
int32_t penStateOf(int32_t counter, int32_t pattern) {
  const bool up = (counter == 1 && pattern == 2) || (counter == 2 && pattern == 3) ||
                  (counter == 3 && pattern == 4) || counter == 4 || counter == 6 ||
                  (counter == 2 && (pattern == 5 || pattern == 6 || pattern == 7));
  return up ? -1 : 1;
}

// Scale factor of the span between two scaling points (9999, not 10000, units
// per span). Coinciding points have no span; positions then pass unscaled.
float scaleOver(int32_t low, int32_t high) {
  const int64_t span = static_cast<int64_t>(high) - low;
  return span == 0 ? 1.0f : 9999.0f / static_cast<float>(span);
}

}  // namespace

void PlotDevice::PINITF(int32_t device, const std::string& name) {
  if (device == 1) {
    channels_.writeFree(records::CONSOLE_OUT, "VGA NOT SUPPORTED ");
    throw records::StopRun(1, "plot device 1 is not supported");
  }
  plotif.IPUNIT = PLOT_CHANNEL;
  if (openedBefore_) channels_.close(PLOT_CHANNEL);
  channels_.openWrite(PLOT_CHANNEL, records::trimmedName(name.substr(0, 40)));
  openedBefore_ = true;
  closedNoticeGiven_ = false;
  SPLOT(-3, 0, 0, 10160, 10160);
}

void PlotDevice::PPEN(int32_t pen) { SPLOT(1, 0, 0, pen, 0); }

void PlotDevice::MOVEAP(int32_t penCode, float x, float y) {
  // The products with 1000 are exact in double precision.
  SPLOT(1, penCode, 1, saturated(std::trunc(static_cast<double>(x) * 1000.0)),
        saturated(std::trunc(static_cast<double>(y) * 1000.0)));
}

void PlotDevice::LTSIZE(float width, float height) {
  plotif.CHWID = width;
  plotif.CHHGT = height;
  const float w = (width * 2.5f) / 1.5f;
  const float h = (height * 2.5f) / 1.5f;
  write("SI" + F(6, 3, w) + "," + F(6, 3, h) + ";");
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
    write("SP" + I(1, c) + ";");
    return;
  }
  if (a != -1 && a != 1) return;
  // Quotients by the single-precision scale factors, in double precision.
  const int32_t px = saturated(std::trunc(c / static_cast<double>(sx_)) + p1x_);
  const int32_t py = saturated(std::trunc(d / static_cast<double>(sy_)) + p1y_);
  write((a == -1 ? "PU;PA" : "PD;PA") + I(6, px) + "," + I(6, py) + ";");
}

void PlotDevice::MOVEPP(int32_t penCode, float x, float y, int32_t pattern) {
  if (penCode == -1) {
    patternX_ = x;
    patternY_ = y;
    MOVEAP(-1, x, y);
    step_ = -1;
    return;
  }
  // A pattern number below 1 has no cycle; it draws solid.
  const int32_t cycle = pattern < 1 ? 1 : pattern;
  const auto advance = [&] {
    step_ = (step_ + 1) % cycle;
    return penStateOf(step_, cycle);
  };
  const float increment = plotif.PINCR;
  if (increment <= 0.0f) {
    patternX_ = x;
    patternY_ = y;
    MOVEAP(advance(), x, y);
    return;
  }
  const float dx = x - patternX_;
  const float dy = y - patternY_;
  const float d2 = dx * dx + dy * dy;
  const float d = std::sqrt(d2);
  if (!(d >= 1.0e-6f)) return;
  const float ux = (dx * increment) / d;
  const float uy = (dy * increment) / d;
  for (float rest = d; rest >= increment; rest = rest - increment) {
    if (rest - increment == rest) break;  // a step too small to shorten the line
    patternX_ = patternX_ + ux;
    patternY_ = patternY_ + uy;
    MOVEAP(advance(), patternX_, patternY_);
  }
}

void PlotDevice::textLabel(std::string_view text) {
  write("LB" + std::string(text));
  write(std::string(" ") + END_OF_TEXT);
}

void PlotDevice::numberLabel(std::string_view words) {
  write("LB" + std::string(words));
  write(std::string(" ") + END_OF_TEXT);
}

void PlotDevice::traceLabel(std::string_view text) {
  write("DI1.,0.;LB" + std::string(text));
  write(std::string(1, END_OF_TEXT));
}

void PlotDevice::direction(bool upward) { write(upward ? " DI0.,1." : " DI1.,0."); }

void PlotDevice::write(std::string_view record) {
  if (channel_ == 0) return;  // nothing is drawn before the first plot file
  if (!channels_.isOpen(channel_)) {
    // The lens picture closes its file when done; drawing that follows
    // without a new plot file is refused once, aloud, and never written.
    if (!closedNoticeGiven_) {
      channels_.writeFree(records::CONSOLE_OUT,
                          "Plot file is closed; drawing skipped until a new plot file is opened");
      closedNoticeGiven_ = true;
    }
    return;
  }
  channels_.write(channel_, record);
}

}  // namespace plot
