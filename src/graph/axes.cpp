#include "graph/axes.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace graph {
namespace {

constexpr float MAJOR_TICK = 0.2f;
constexpr float MINOR_TICK = 0.1f;
// Label numbers run to 100 at most (the x axis also labels its start, number 0).
constexpr int32_t LABEL_NUMBER_LIMIT = 100;
constexpr int32_t GRID_LINE_LIMIT = 100;
// Label positions are measured in 1/9999 of the axis; a tick up to 0.11 %
// beyond the stop still gets its label.
constexpr float LABEL_POSITION_SCALE = 9999.0f;
constexpr float LABEL_POSITION_LIMIT = 10010.0f;
// Beyond this many characters of integer digits or decimals a label cannot fit.
constexpr int32_t LABEL_DIGITS_CAP = 64;

// A computed real as an integer, truncated toward zero; values beyond any
// sensible count saturate and NaN gives 0, so no conversion is undefined.
int32_t truncated(float value) {
  if (!(value == value)) return 0;
  if (value >= 1.0e9f) return 1000000000;
  if (value <= -1.0e9f) return -1000000000;
  return static_cast<int32_t>(value);
}

// 10 to an integer power in single precision, by repeated multiplication and,
// for negative powers, one division.
float power10(int32_t e) {
  const int32_t n = e < 0 ? -e : e;
  float p = 1.0f;
  for (int32_t i = 0; i < n && p < 1.0e38f; ++i) p = p * 10.0f;
  return e < 0 ? 1.0f / p : p;
}

// trunc(log10 a) for a positive finite a.
int32_t truncatedLog10(float a) { return truncated(std::log10(a)); }

// One axis of the graph, so that x and y share every routine. Positions along
// the axis come from its data mapping; positions across it are the other
// coordinate.
struct Axis {
  char name;  // 'X' or 'Y', as the console messages name it
  bool vertical;
  float frame0;  // frame edges along the axis: XFRM0, XFRM1 or YFRM0, YFRM1
  float frame1;
  float foot;   // the frame edge the axis stands on: YFRM0 or XFRM0
  float data0;  // XDAT0 or YDAT0
  float scale;  // XSCAL or YSCAL

  float page(float u) const { return (u - data0) * scale + frame0; }
};

Axis xAxisOf(const plot::Plotter& plot) {
  const plot::PageFrame& f = plot.frame();
  const plot::DataMapping& m = plot.mapping();
  return {'X', false, f.x0, f.x1, f.y0, m.xData0, m.xScale};
}

Axis yAxisOf(const plot::Plotter& plot) {
  const plot::PageFrame& f = plot.frame();
  const plot::DataMapping& m = plot.mapping();
  return {'Y', true, f.y0, f.y1, f.x0, m.yData0, m.yScale};
}

void moveOnAxis(plot::Plotter& plot, const Axis& axis, int32_t pen, float along, float across) {
  if (axis.vertical) {
    plot.MOVEAP(pen, across, along);
  } else {
    plot.MOVEAP(pen, along, across);
  }
}

void patternOnAxis(plot::Plotter& plot, const Axis& axis, int32_t pen, float along, float across,
                   int32_t pattern) {
  if (axis.vertical) {
    plot.MOVEPP(pen, across, along, pattern);
  } else {
    plot.MOVEPP(pen, along, across, pattern);
  }
}

void drawTick(plot::Plotter& plot, const Axis& axis, float at, float length) {
  moveOnAxis(plot, axis, plot::PEN_UP, at, axis.foot);
  moveOnAxis(plot, axis, plot::PEN_DOWN, at, axis.foot + length);
}

// Ticks stand on the foot line and point into the frame; they are placed
// from the frame's origin edge.
void drawTicks(plot::Plotter& plot, const Axis& axis, float S, float D, float E) {
  const int32_t kmaj = majorTickCount(S, D, E);
  // Where the pen is lifted at the end: the last tick's foot, or the
  // axis origin when the increment gave no tick at all.
  float last = axis.frame0;
  for (int32_t i = 1; i <= kmaj; ++i) {
    last = static_cast<float>(i - 1) * D * axis.scale + axis.frame0;
    drawTick(plot, axis, last, MAJOR_TICK);
  }
  if (kmaj >= 1) {
    const int32_t m = minorDivisions(D);
    const int32_t kall = (kmaj - 1) * m + 1;
    for (int32_t i = 1; i <= kall; ++i) {
      if ((i - 1) % m == 0) continue;  // a major position
      last = (static_cast<float>(i - 1) * D / static_cast<float>(m)) * axis.scale + axis.frame0;
      drawTick(plot, axis, last, MINOR_TICK);
    }
  }
  moveOnAxis(plot, axis, plot::PEN_UP, last, axis.foot);
}

// The axis line along the frame edge, then its ticks.
void drawScale(plot::Plotter& plot, const Axis& axis, float S, float D, float E) {
  moveOnAxis(plot, axis, plot::PEN_UP, axis.frame0, axis.foot);
  moveOnAxis(plot, axis, plot::PEN_DOWN, axis.frame1, axis.foot);
  drawTicks(plot, axis, S, D, E);
}

// Integer digits and decimals of the labels of one axis.
struct LabelFormat {
  int32_t nd;
  int32_t nd2;
};

LabelFormat labelFormat(float S, float D, float E, float F) {
  const float start = std::fabs(S * F);
  const float stop = std::fabs(E * F);
  const int32_t e0 = start > 1.0e-6f && std::isfinite(start) ? truncatedLog10(start) : 0;
  const int32_t e1 = stop > 1.0e-6f && std::isfinite(stop) ? truncatedLog10(stop) : 0;
  int32_t nd = e1 > e0 ? e1 + 1 : e0 + 1;
  if (nd < 0) nd = 0;
  // A zero multiplier leaves every label at zero; it needs no decimals.
  const float step = std::fabs(D * F);
  int32_t nd2 = 0;
  if (step > 0.0f && std::isfinite(step)) nd2 = truncated(-std::log10(step) + 1.4f);
  if (nd2 < 0) nd2 = 0;
  return {nd, nd2};
}

// The labelled value, moved away from zero by half a unit of the first
// decimal not shown, so that truncating digits rounds it.
float labelValue(float u, float F, int32_t nd2) {
  const float v = u * F;
  const float nudge = std::fabs(power10(-nd2 - 1));
  return v < 0.0f ? v - nudge : v + nudge;
}

bool beyondLabelledRange(int32_t k, float D, float R) {
  return static_cast<float>(k) * D / R * LABEL_POSITION_SCALE >= LABEL_POSITION_LIMIT;
}

// Labels of one axis: under the x axis from its start, left of the y axis
// (running upward) without one at its start. False when the label limit
// ended them.
bool drawLabels(plot::Plotter& plot, records::Channels& channels, const Axis& axis, float S,
                float D, float E, float F) {
  if (!incrementFits(S, D, E)) {
    channels.writeFree(
        records::CONSOLE_OUT,
        std::string(1, axis.name) + "-axis labels skipped: increment does not fit the axis");
    return true;
  }
  const plot::CharacterSize size = plot.characterSize();
  const float across = axis.foot - (axis.vertical ? 0.3f : 1.1f) * size.height;
  const float R = E - S;
  const LabelFormat format = labelFormat(S, D, E, F);
  std::string words;
  int32_t nw = 0;
  for (int32_t k = axis.vertical ? 1 : 0; !beyondLabelledRange(k, D, R);) {
    const float u = static_cast<float>(k) * D + S;
    NUMBH(labelValue(u, F, format.nd2), words, format.nd, format.nd2, nw);
    float along = axis.page(u) - static_cast<float>(nw) * size.width;
    if (axis.vertical) along = along + size.width / 2.0f;  // centred on the tick
    moveOnAxis(plot, axis, plot::PEN_UP, along, across);
    plot.textLabel(words);
    k = k + 1;
    if (k == LABEL_NUMBER_LIMIT + 1) {
      channels.writeFree(records::CONSOLE_OUT,
                         "Number of " + std::string(1, axis.name) + "-axis labels exceeds 100");
      return false;
    }
  }
  return true;
}

// The title of one axis: centred under the x axis, or centred beside the y
// axis and running upward.
void drawAxisTitle(plot::Plotter& plot, const Axis& axis, std::string_view text, int32_t n) {
  if (!plot.pageOpenedBefore()) return;
  const std::string_view title = text.substr(0, n < 0 ? 0 : static_cast<size_t>(n));
  const float count = static_cast<float>(title.size());
  const plot::CharacterSize size = plot.characterSize();
  if (axis.vertical) {
    moveOnAxis(plot, axis, plot::PEN_UP, (axis.frame0 + axis.frame1 - count * size.width) / 2.0f,
               axis.foot - 1.7f * size.height);
    plot.direction(true);
  } else {
    moveOnAxis(plot, axis, plot::PEN_UP,
               (axis.frame1 + axis.frame0) / 2.0f - count * size.width / 2.0f,
               axis.foot - 2.5f * size.height);
  }
  plot.textLabel(title);
  if (axis.vertical) plot.direction(false);
}

// Grid lines of one axis at every increment after its start, each from the
// far edge of the window across to its near edge; `last` becomes the
// position of the last one along the axis. False when the line limit ended them.
bool drawGridLines(plot::Plotter& plot, records::Channels& channels, const Axis& axis, float S,
                   float D, float E, float farEdge, float nearEdge, int32_t pattern, float& last) {
  if (!incrementFits(S, D, E)) {
    channels.writeFree(records::CONSOLE_OUT, std::string("Grid Error: ") + axis.name +
                                                 " increment does not fit the axis");
    return true;
  }
  const auto pastStop = [&](float u) { return (D > 0.0f && u > E) || (D < 0.0f && u < E); };
  for (int32_t k = 1;;) {
    const float u = static_cast<float>(k) * D + S;
    if (pastStop(u)) break;
    last = axis.page(u);
    patternOnAxis(plot, axis, plot::PEN_UP, last, farEdge, pattern);
    patternOnAxis(plot, axis, plot::PEN_DOWN, last, nearEdge, pattern);
    k = k + 1;
    if (k > GRID_LINE_LIMIT) {
      channels.writeFree(records::CONSOLE_OUT, "Grid Error: more than 100 lines");
      return false;
    }
  }
  return true;
}

// The label text from its characters c(1..k-1), with the last word filled
// when the count is odd; too many characters give the asterisk label.
void finishLabel(std::string& c, std::string& text, int32_t& nw) {
  if (c.size() % 2 == 1) c.push_back(' ');
  if (c.size() > OVERSIZED_LABEL.size()) c = OVERSIZED_LABEL;
  text = c;
  nw = static_cast<int32_t>(c.size() / 2);
}

// Appends nd digits of the fraction f, each from 10 f, keeping f the fraction left.
void appendDigits(std::string& c, float& f, int32_t count, bool suppressLeadingZeros) {
  static constexpr char DIGITS[] = "0123456789";
  bool nonzeroSeen = !suppressLeadingZeros;
  for (int32_t i = 0; i < count; ++i) {
    f = 10.0f * f;
    int32_t d = truncated(f);
    if (d < 0) d = 0;
    if (d > 9) d = 9;
    if (d != 0) nonzeroSeen = true;
    if (nonzeroSeen) c.push_back(DIGITS[d]);
    f = f - std::trunc(f);
  }
}

}  // namespace

bool incrementFits(float S, float D, float E) {
  const float range = E - S;
  if (!std::isfinite(D) || !std::isfinite(range) || D == 0.0f || range == 0.0f) return false;
  return (D > 0.0f) == (range > 0.0f);
}

int32_t majorTickCount(float S, float D, float E) {
  if (!incrementFits(S, D, E)) return 0;
  const double count = static_cast<double>(E - S) / static_cast<double>(D) + 1.1;
  if (!(count < static_cast<double>(MAX_MAJOR_TICKS + 1))) return 0;
  return static_cast<int32_t>(count);
}

int32_t minorDivisions(float D) {
  const float magnitude = std::fabs(D);
  if (!(magnitude > 0.0f) || !std::isfinite(magnitude)) return 10;
  const float lg = std::log10(magnitude);
  int32_t e = truncated(lg);
  if (lg < 0.0f) e = e - 1;
  float a = magnitude;
  if (e != 0) a = magnitude / power10(e);
  int32_t m = truncated(a + 0.01f);
  if (m <= 1) m = 10;
  if (m < 4) m = truncated(2.0f * a + 0.01f);
  return m;
}

void XSCALE(plot::Plotter& plot, float S, float D, float E) {
  drawScale(plot, xAxisOf(plot), S, D, E);
}

void YSCALE(plot::Plotter& plot, float S, float D, float E) {
  drawScale(plot, yAxisOf(plot), S, D, E);
}

void GRDLB(plot::Plotter& plot, records::Channels& channels, Increments D, const Window& w,
           float Fx, float Fy) {
  if (!plot.pageOpenedBefore()) return;
  if (!drawLabels(plot, channels, xAxisOf(plot), w.Xs, D.Dx, w.Xe, Fx)) return;
  plot.direction(true);
  if (!drawLabels(plot, channels, yAxisOf(plot), w.Ys, D.Dy, w.Ye, Fy)) return;
  plot.direction(false);
  plot.MOVEAP(plot::PEN_UP, 0.0f, 0.0f);
}

void NUMBH(float v, std::string& text, int32_t nd, int32_t nd2, int32_t& nw) {
  const float a = std::fabs(v);
  if (a - power10(-nd2) <= 0.0f) {
    text = "0.";
    nw = 1;
    return;
  }
  std::string c;
  if (!std::isfinite(a) || nd > LABEL_DIGITS_CAP || nd2 > LABEL_DIGITS_CAP) {
    c = OVERSIZED_LABEL;
    finishLabel(c, text, nw);
    return;
  }
  if (v < 0.0f) c.push_back('-');
  float f = a / power10(nd);
  f = f - std::trunc(f);  // digits above nd integer places are dropped
  appendDigits(c, f, nd, true);
  if (nd2 <= 0) {
    // An odd character count gets the point; an even one stays bare ("-5").
    if (c.size() % 2 == 1) c.push_back('.');
    finishLabel(c, text, nw);
    return;
  }
  c.push_back('.');
  appendDigits(c, f, nd2, false);
  // A zero before a leading point, after the sign if there is one.
  if (c[0] == '.') {
    c.insert(0, 1, '0');
  } else if (c[0] == '-' && c[1] == '.') {
    c.insert(1, 1, '0');
  }
  finishLabel(c, text, nw);
}

void XNAME(plot::Plotter& plot, std::string_view text, int32_t n) {
  drawAxisTitle(plot, xAxisOf(plot), text, n);
}

void YNAME(plot::Plotter& plot, std::string_view text, int32_t n) {
  drawAxisTitle(plot, yAxisOf(plot), text, n);
}

void GRIDL(plot::Plotter& plot, records::Channels& channels, Increments D, const Window& w,
           int32_t pattern) {
  const Axis x = xAxisOf(plot);
  const Axis y = yAxisOf(plot);
  const float x0 = x.page(w.Xs);
  const float y0 = y.page(w.Ys);
  const float x1 = x.page(w.Xe);
  const float y1 = y.page(w.Ye);
  plot.MOVEAP(plot::PEN_UP, x0, y0);
  plot.MOVEAP(plot::PEN_DOWN, x1, y0);
  plot.MOVEAP(plot::PEN_DOWN, x1, y1);
  plot.MOVEAP(plot::PEN_DOWN, x0, y1);
  plot.MOVEAP(plot::PEN_DOWN, x0, y0);

  float lastX = x1;
  if (!drawGridLines(plot, channels, x, w.Xs, D.Dx, w.Xe, y1, y0, pattern, lastX)) return;
  // Without a horizontal line the pen is lifted at the frame's lower right corner.
  float lastY = y0;
  if (!drawGridLines(plot, channels, y, w.Ys, D.Dy, w.Ye, x1, x0, pattern, lastY)) return;
  plot.MOVEAP(plot::PEN_UP, x1, lastY);
}

}  // namespace graph
