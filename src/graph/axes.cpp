#include "graph/axes.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace graph {
namespace {

constexpr float MAJOR_TICK = 0.2f;
constexpr float MINOR_TICK = 0.1f;
constexpr int32_t X_LABEL_LIMIT = 101;  // counting the label at the start
constexpr int32_t Y_LABEL_LIMIT = 100;  // the start gets none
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

float pageX(const plot::PLOTIF& p, float u) { return (u - p.XDAT0) * p.XSCAL + p.XFRM0; }
float pageY(const plot::PLOTIF& p, float w) { return (w - p.YDAT0) * p.YSCAL + p.YFRM0; }

// One axis of XSCALE or YSCALE: ticks stand on the foot line and point into
// the frame; positions along the axis run from the frame's origin edge.
struct Axis {
  bool vertical;
  float origin;  // XFRM0 (x axis) or YFRM0 (y axis)
  float scale;   // XSCAL or YSCAL
  float foot;    // YFRM0 (x axis) or XFRM0 (y axis)
};

void moveOnAxis(plot::PlotDevice& plot, const Axis& axis, int32_t pen, float along, float across) {
  if (axis.vertical) {
    plot.MOVEAP(pen, across, along);
  } else {
    plot.MOVEAP(pen, along, across);
  }
}

void drawTick(plot::PlotDevice& plot, const Axis& axis, float at, float length) {
  moveOnAxis(plot, axis, -1, at, axis.foot);
  moveOnAxis(plot, axis, 1, at, axis.foot + length);
}

void drawTicks(plot::PlotDevice& plot, const Axis& axis, float S, float D, float E) {
  const int32_t kmaj = majorTickCount(S, D, E);
  // Where the pen is lifted at the end: the last tick's foot, or the
  // axis origin when the increment gave no tick at all.
  float last = axis.origin;
  for (int32_t i = 1; i <= kmaj; ++i) {
    last = static_cast<float>(i - 1) * D * axis.scale + axis.origin;
    drawTick(plot, axis, last, MAJOR_TICK);
  }
  if (kmaj >= 1) {
    const int32_t m = minorDivisions(D);
    const int32_t kall = (kmaj - 1) * m + 1;
    for (int32_t i = 1; i <= kall; ++i) {
      if ((i - 1) % m == 0) continue;  // a major position
      last = (static_cast<float>(i - 1) * D / static_cast<float>(m)) * axis.scale + axis.origin;
      drawTick(plot, axis, last, MINOR_TICK);
    }
  }
  moveOnAxis(plot, axis, -1, last, axis.foot);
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

// Labels under the x axis, from its start; false when the label limit ended them.
bool drawXLabels(plot::PlotDevice& plot, records::Channels& channels, float Dx, float Sx, float Ex,
                 float Fx) {
  if (!incrementFits(Sx, Dx, Ex)) {
    channels.writeFree(records::CONSOLE_OUT,
                       "X-axis labels skipped: increment does not fit the axis");
    return true;
  }
  const plot::PLOTIF& p = plot.plotif;
  const float Rx = Ex - Sx;
  const LabelFormat format = labelFormat(Sx, Dx, Ex, Fx);
  std::string words;
  int32_t nw = 0;
  for (int32_t k = 0; !beyondLabelledRange(k, Dx, Rx);) {
    const float u = static_cast<float>(k) * Dx + Sx;
    NUMBH(labelValue(u, Fx, format.nd2), words, format.nd, format.nd2, nw);
    const float x = pageX(p, u) - static_cast<float>(nw) * p.CHWID;
    const float y = p.YFRM0 - 1.1f * p.CHHGT;
    plot.MOVEAP(-1, x, y);
    plot.numberLabel(words);
    k = k + 1;
    if (k == X_LABEL_LIMIT) {
      channels.writeFree(records::CONSOLE_OUT, "Number of X-axis labels exceeds 100");
      return false;
    }
  }
  return true;
}

// Labels left of the y axis, running upward, none at its start; false when
// the label limit ended them.
bool drawYLabels(plot::PlotDevice& plot, records::Channels& channels, float Dy, float Sy, float Ey,
                 float Fy) {
  if (!incrementFits(Sy, Dy, Ey)) {
    channels.writeFree(records::CONSOLE_OUT,
                       "Y-axis labels skipped: increment does not fit the axis");
    return true;
  }
  const plot::PLOTIF& p = plot.plotif;
  const float Ry = Ey - Sy;
  const LabelFormat format = labelFormat(Sy, Dy, Ey, Fy);
  std::string words;
  int32_t nw = 0;
  for (int32_t k = 1; !beyondLabelledRange(k, Dy, Ry);) {
    const float u = static_cast<float>(k) * Dy + Sy;
    NUMBH(labelValue(u, Fy, format.nd2), words, format.nd, format.nd2, nw);
    const float x = p.XFRM0 - 0.3f * p.CHHGT;
    const float y = pageY(p, u) - static_cast<float>(nw) * p.CHWID + p.CHWID / 2.0f;
    plot.MOVEAP(-1, x, y);
    plot.numberLabel(words);
    k = k + 1;
    if (k == Y_LABEL_LIMIT + 1) {
      channels.writeFree(records::CONSOLE_OUT, "Number of Y-axis labels exceeds 100");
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

void XSCALE(plot::PlotDevice& plot, float S, float D, float E) {
  const plot::PLOTIF& p = plot.plotif;
  plot.MOVEAP(-1, p.XFRM0, p.YFRM0);
  plot.MOVEAP(1, p.XFRM1, p.YFRM0);
  drawTicks(plot, Axis{false, p.XFRM0, p.XSCAL, p.YFRM0}, S, D, E);
}

void YSCALE(plot::PlotDevice& plot, float S, float D, float E) {
  const plot::PLOTIF& p = plot.plotif;
  plot.MOVEAP(-1, p.XFRM0, p.YFRM0);
  plot.MOVEAP(1, p.XFRM0, p.YFRM1);
  drawTicks(plot, Axis{true, p.YFRM0, p.YSCAL, p.XFRM0}, S, D, E);
}

void GRDLB(plot::PlotDevice& plot, records::Channels& channels, float Dx, float Dy, float Sx,
           float Sy, float Ex, float Ey, float Fx, float Fy) {
  if (plot.plotif.IPUNIT != records::PLOT_FILE) return;
  if (!drawXLabels(plot, channels, Dx, Sx, Ex, Fx)) return;
  plot.direction(true);
  if (!drawYLabels(plot, channels, Dy, Sy, Ey, Fy)) return;
  plot.direction(false);
  plot.SPLOT(1, -1, 1, 0, 0);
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

void XNAME(plot::PlotDevice& plot, std::string_view text, int32_t n) {
  const plot::PLOTIF& p = plot.plotif;
  if (p.IPUNIT != records::PLOT_FILE) return;
  const std::string_view title = text.substr(0, n < 0 ? 0 : static_cast<size_t>(n));
  const float count = static_cast<float>(title.size());
  plot.MOVEAP(-1, (p.XFRM1 + p.XFRM0) / 2.0f - count * p.CHWID / 2.0f, p.YFRM0 - 2.5f * p.CHHGT);
  plot.textLabel(title);
}

void YNAME(plot::PlotDevice& plot, std::string_view text, int32_t n) {
  const plot::PLOTIF& p = plot.plotif;
  if (p.IPUNIT != records::PLOT_FILE) return;
  const std::string_view title = text.substr(0, n < 0 ? 0 : static_cast<size_t>(n));
  const float count = static_cast<float>(title.size());
  plot.MOVEAP(-1, p.XFRM0 - 1.7f * p.CHHGT, (p.YFRM0 + p.YFRM1 - count * p.CHWID) / 2.0f);
  plot.direction(true);
  plot.textLabel(title);
  plot.direction(false);
}

void GRIDL(plot::PlotDevice& plot, records::Channels& channels, float Dx, float Dy, float Sx,
           float Sy, float Ex, float Ey, int32_t pattern) {
  const plot::PLOTIF& p = plot.plotif;
  const float x0 = pageX(p, Sx);
  const float y0 = pageY(p, Sy);
  const float x1 = pageX(p, Ex);
  const float y1 = pageY(p, Ey);
  plot.MOVEAP(-1, x0, y0);
  plot.MOVEAP(1, x1, y0);
  plot.MOVEAP(1, x1, y1);
  plot.MOVEAP(1, x0, y1);
  plot.MOVEAP(1, x0, y0);

  const auto pastStop = [](float u, float D, float E) {
    return (D > 0.0f && u > E) || (D < 0.0f && u < E);
  };
  if (!incrementFits(Sx, Dx, Ex)) {
    channels.writeFree(records::CONSOLE_OUT, "Grid Error: X increment does not fit the axis");
  } else {
    for (int32_t k = 1;;) {
      const float u = static_cast<float>(k) * Dx + Sx;
      if (pastStop(u, Dx, Ex)) break;
      const float x = pageX(p, u);
      plot.MOVEPP(-1, x, y1, pattern);
      plot.MOVEPP(1, x, y0, pattern);
      k = k + 1;
      if (k > GRID_LINE_LIMIT) {
        channels.writeFree(records::CONSOLE_OUT, "Grid Error: more than 100 lines");
        return;
      }
    }
  }
  // Without a horizontal line the pen is lifted at the frame's lower right corner.
  float lastY = y0;
  if (!incrementFits(Sy, Dy, Ey)) {
    channels.writeFree(records::CONSOLE_OUT, "Grid Error: Y increment does not fit the axis");
  } else {
    for (int32_t k = 1;;) {
      const float u = static_cast<float>(k) * Dy + Sy;
      if (pastStop(u, Dy, Ey)) break;
      lastY = pageY(p, u);
      plot.MOVEPP(-1, x1, lastY, pattern);
      plot.MOVEPP(1, x0, lastY, pattern);
      k = k + 1;
      if (k > GRID_LINE_LIMIT) {
        channels.writeFree(records::CONSOLE_OUT, "Grid Error: more than 100 lines");
        return;
      }
    }
  }
  plot.MOVEAP(-1, x1, lastY);
}

}  // namespace graph
