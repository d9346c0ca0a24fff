/*
 * Builds charts as standalone SVG text by string concatenation. A Frame maps data values to pixels
 * inside fixed margins. The line chart is drawn in this order: background, clip path, title, axes,
 * then series and levels inside a clipped group, then the legend and markers after that group so
 * they are not clipped. The bar chart uses an x axis of bar slots, names its bars instead of
 * drawing x ticks, and clamps its bars to the y range because it has no clip path. User text and
 * colours pass through escapeXml before entering the markup.
 */
#include "chart/chart.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "text/escape.h"

namespace chart {
namespace {

// Uncoloured series take these in order, so a ninth uncoloured series wraps to the first; a bar
// with no colour uses the first entry when rising and the second when falling.
constexpr const char* PALETTE[] = {"#1f4e99", "#c0392b", "#2e8b57", "#8e44ad", "#d35400", "#16a085", "#7f8c8d", "#000000"};
// The plot frame is the canvas minus 90 px across and 95 px down: 710 by 405 px on the default 800
// by 500 canvas.
constexpr double MARGIN_LEFT = 70.0, MARGIN_RIGHT = 20.0, MARGIN_TOP = 40.0, MARGIN_BOTTOM = 55.0;
constexpr double FONT = 13.0;

// Coordinates to a hundredth of a pixel or better.
std::string number(double value) {
  // Anything within 1e-9 of zero, including -0.0, is written as "0", never "-0" or "1e-17".
  return fmt::format("{:.7g}", std::abs(value) < 1e-9 ? 0.0 : value);
}

// A tick's value as its label: a tick at -1e-17 reads 0.
std::string tickLabel(double value) {
  // Six significant digits also hide rounding from the tick loop: 0.30000000000000004 reads 0.3.
  return fmt::format("{:.6g}", std::abs(value) < 1e-12 ? 0.0 : value);
}

std::string axisTitle(const Axis& axis) {
  return axis.unit.empty() ? axis.label : axis.label + " (" + axis.unit + ")";
}

const char* dashPattern(Dash dash) {
  switch (dash) {
    case Dash::Dashed: return " stroke-dasharray=\"8,4\"";
    case Dash::Dotted: return " stroke-dasharray=\"2,3\"";
    case Dash::Solid: break;
  }
  return "";
}

// Maps data to pixels inside the plot frame.
struct Frame {
  double left, top, width, height;
  Axis x, y;
  double px(double v) const { return left + (v - x.low) / (x.high - x.low) * width; }
  // The y axis is inverted: y.high maps to the frame's top. With y from 0 to 10, top 40 and height
  // 405, a value of 10 maps to 40 and 0 to 445.
  double py(double v) const { return top + (y.high - v) / (y.high - y.low) * height; }
};

void text(std::string& out, double x, double y, const std::string& content, const char* anchor,
          const std::string& extra = "") {
  out += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" +
         text::escapeXml(content) + "</text>\n";
}

// The frame, the y axis's ticks and title, and the x axis's title; its ticks
// too unless `xTicks` is false (a bar chart names its bars instead).
void drawAxes(std::string& out, const Frame& f, bool xTicks = true) {
  out += "<rect x=\"" + number(f.left) + "\" y=\"" + number(f.top) + "\" width=\"" + number(f.width) +
         "\" height=\"" + number(f.height) + "\" fill=\"none\" stroke=\"#000\"/>\n";
  // Without x ticks, an empty vector is iterated, so neither x grid lines nor x labels are drawn.
  for (double t : xTicks ? ticks(f.x) : std::vector<double>()) {
    const double x = f.px(t);
    out += "<line x1=\"" + number(x) + "\" y1=\"" + number(f.top) + "\" x2=\"" + number(x) + "\" y2=\"" +
           number(f.top + f.height) + "\" stroke=\"#ddd\"/>\n";
    text(out, x, f.top + f.height + FONT + 4, tickLabel(t), "middle");
  }
  for (double t : ticks(f.y)) {
    const double y = f.py(t);
    out += "<line x1=\"" + number(f.left) + "\" y1=\"" + number(y) + "\" x2=\"" + number(f.left + f.width) +
           "\" y2=\"" + number(y) + "\" stroke=\"#ddd\"/>\n";
    // Adding FONT/3 roughly centres the label's baseline on the grid line, and the "end" anchor
    // right-aligns it 6 px left of the frame.
    text(out, f.left - 6, y + FONT / 3, tickLabel(t), "end");
  }
  text(out, f.left + f.width / 2, f.top + f.height + 2 * FONT + 12, axisTitle(f.x), "middle");
  const double yMiddle = f.top + f.height / 2, yLabelX = f.left - 52;
  // Rotating -90 degrees about the label's own anchor makes the title read bottom to top, with its
  // centre staying at (yLabelX, yMiddle).
  text(out, yLabelX, yMiddle, axisTitle(f.y), "middle",
       " transform=\"rotate(-90 " + number(yLabelX) + " " + number(yMiddle) + ")\"");
}

// The curve as polylines, broken at points that are not finite.
void drawSeries(std::string& out, const Frame& f, const Series& s, const std::string& colour) {
  std::string points;
  // Emits the gathered points as one polyline, then empties them; nothing is emitted while no
  // points are held, so consecutive non-finite points add nothing.
  const auto flush = [&] {
    if (!points.empty()) {
      out += "<polyline fill=\"none\" stroke=\"" + text::escapeXml(colour) + "\" stroke-width=\"1.5\"" +
             dashPattern(s.dash) + " points=\"" + points + "\"/>\n";
    }
    points.clear();
  };
  // Entries beyond the shorter of the two vectors are ignored.
  const std::size_t count = std::min(s.x.size(), s.y.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) {
      flush();
      continue;
    }
    // Far outside the frame a point is drawn at its edge region: the clip hides it either way.
    const double y = std::clamp(f.py(s.y[i]), f.top - f.height, f.top + 2 * f.height);
    if (!points.empty()) points += ' ';
    points += number(f.px(s.x[i]));
    points += ',';
    points += number(y);
  }
  flush();
}

void drawLevel(std::string& out, const Frame& f, const Level& level) {
  // A level outside the y range is skipped entirely, not drawn at the frame edge.
  if (level.y < f.y.low || level.y > f.y.high) return;
  const double y = f.py(level.y);
  out += "<line x1=\"" + number(f.left) + "\" y1=\"" + number(y) + "\" x2=\"" + number(f.left + f.width) +
         "\" y2=\"" + number(y) + "\" stroke=\"#555\" stroke-dasharray=\"4,4\"/>\n";
  // At the left end: the legend sits at the top right.
  text(out, f.left + 4, y - 4, level.label, "start", " fill=\"#555\"");
}

bool insideFrame(const Frame& f, const Marker& marker) {
  return std::isfinite(marker.x) && std::isfinite(marker.y) && marker.x >= f.x.low && marker.x <= f.x.high &&
         marker.y >= f.y.low && marker.y <= f.y.high;
}

// Drawn over the frame, not clipped: a best point often lies on its edge.
// The label goes on the side with room: left of a point in the right half,
// below one near the top.
void drawMarker(std::string& out, const Frame& f, const Marker& marker) {
  if (!insideFrame(f, marker)) return;
  const double x = f.px(marker.x), y = f.py(marker.y);
  out += "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"5\" fill=\"none\" stroke=\"#000\" "
         "stroke-width=\"2\"/>\n";
  // A point counts as near the top when it is within 2*FONT (26 px) of the frame's top edge; its
  // label then goes below it.
  const bool rightHalf = x > f.left + f.width / 2, nearTop = y < f.top + 2 * FONT;
  text(out, rightHalf ? x - 8 : x + 8, nearTop ? y + 8 + FONT : y - 8, marker.label, rightHalf ? "end" : "start");
}

// Top right, or bottom right where a marker lies under the top corner.
void drawLegend(std::string& out, const Frame& f, const std::vector<std::pair<const Series*, std::string>>& named,
                const std::vector<Marker>& markers) {
  if (named.empty()) return;
  std::size_t longest = 0;
  // Name lengths are counted in bytes and each is estimated at 0.6*FONT px wide: a 10-byte name
  // gives a box 118 px wide.
  for (const auto& [series, colour] : named) longest = std::max(longest, series->name.size());
  const double width = 40.0 + 0.6 * FONT * static_cast<double>(longest), rowHeight = FONT + 6;
  const double height = rowHeight * static_cast<double>(named.size()) + 8;
  const double left = f.left + f.width - width - 10;
  double top = f.top + 10;
  for (const Marker& marker : markers) {
    if (!insideFrame(f, marker)) continue;
    const double x = f.px(marker.x), y = f.py(marker.y);
    // One marker inside the frame, at or right of 26 px left of the box and no lower than 26 px
    // below it, moves the legend to the bottom right; no marker is checked against that new place.
    if (x >= left - 2 * FONT && y <= top + height + 2 * FONT) top = f.top + f.height - height - 10;
  }
  out += "<rect x=\"" + number(left) + "\" y=\"" + number(top) + "\" width=\"" + number(width) + "\" height=\"" +
         number(height) + "\" fill=\"#fff\" stroke=\"#999\"/>\n";
  double y = top + 4 + rowHeight / 2;
  for (const auto& [series, colour] : named) {
    out += "<line x1=\"" + number(left + 6) + "\" y1=\"" + number(y) + "\" x2=\"" + number(left + 30) + "\" y2=\"" +
           number(y) + "\" stroke=\"" + text::escapeXml(colour) + "\" stroke-width=\"1.5\"" + dashPattern(series->dash) + "/>\n";
    text(out, left + 36, y + FONT / 3, series->name, "start");
    y += rowHeight;
  }
}

}  // namespace

std::vector<double> ticks(const Axis& axis, int count) {
  const double span = axis.high - axis.low;
  // A span that is NaN, not positive or infinite gives one tick at low.
  if (!(span > 0.0) || !std::isfinite(span)) return {axis.low};
  double step = axis.tickStep;
  if (!(step > 0.0)) {
    const double raw = span / std::max(1, count - 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double scaled = raw / power;
    // For an axis from 0 to 37 with count 6, raw is 7.4, power 1, scaled 7.4, giving a step of 10
    // and ticks 0, 10, 20, 30.
    step = (scaled <= 1.0 ? 1.0 : scaled <= 2.0 ? 2.0 : scaled <= 5.0 ? 5.0 : 10.0) * power;
  }
  std::vector<double> result;
  // The 1e-9 lets a low that is a multiple of the step only up to rounding keep its own tick; low
  // -12 with step 5 starts at k = -2, i.e. -10.
  const double first = std::ceil(axis.low / step - 1e-9);
  // A tolerance of 1e-9 of the span keeps a tick at high despite rounding; the cap of 1000 bounds
  // the output when a given tickStep is tiny against the span.
  for (double k = first; k * step <= axis.high + 1e-9 * span && result.size() < 1000; k += 1.0) {
    result.push_back(k * step);
  }
  return result;
}

std::string svg(const Chart& chart, double width, double height) {
  const Frame frame{MARGIN_LEFT, MARGIN_TOP, width - MARGIN_LEFT - MARGIN_RIGHT,
                    height - MARGIN_TOP - MARGIN_BOTTOM, chart.x, chart.y};
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" + number(height) +
         "\" viewBox=\"0 0 " + number(width) + " " + number(height) + "\" font-family=\"sans-serif\" font-size=\"" +
         number(FONT) + "\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
  out += "<clipPath id=\"" + text::escapeXml(chart.id) + "\"><rect x=\"" + number(frame.left) + "\" y=\"" + number(frame.top) + "\" width=\"" +
         number(frame.width) + "\" height=\"" + number(frame.height) + "\"/></clipPath>\n";
  text(out, width / 2, MARGIN_TOP - 14, chart.title, "middle", " font-size=\"" + number(FONT + 3) + "\"");
  drawAxes(out, frame);
  std::vector<std::pair<const Series*, std::string>> named;
  // Only series and levels are clipped to the frame; the legend and markers drawn after the group
  // can reach its edges.
  out += "<g clip-path=\"url(#" + text::escapeXml(chart.id) + ")\">\n";
  std::size_t next = 0;
  for (const Series& series : chart.series) {
    // next advances only for series without their own colour, so explicit colours do not shift the
    // palette.
    const std::string colour = series.colour.empty() ? PALETTE[next++ % std::size(PALETTE)] : series.colour;
    drawSeries(out, frame, series, colour);
    // Pointers into chart.series, used by drawLegend before svg returns.
    if (!series.name.empty()) named.emplace_back(&series, colour);
  }
  for (const Level& level : chart.levels) drawLevel(out, frame, level);
  out += "</g>\n";
  drawLegend(out, frame, named, chart.markers);
  for (const Marker& marker : chart.markers) drawMarker(out, frame, marker);
  out += "</svg>\n";
  return out;
}

std::string svg(const BarChart& chart, double width, double height) {
  // At least one slot, so an empty bar list still gives the x axis a span of 1; bar i is centred
  // at slot position i + 0.5.
  const Axis slots{"", "", 0.0, static_cast<double>(std::max<std::size_t>(chart.bars.size(), 1))};
  const Frame frame{MARGIN_LEFT, MARGIN_TOP, width - MARGIN_LEFT - MARGIN_RIGHT,
                    height - MARGIN_TOP - MARGIN_BOTTOM, slots, chart.y};
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" + number(height) +
         "\" viewBox=\"0 0 " + number(width) + " " + number(height) + "\" font-family=\"sans-serif\" font-size=\"" +
         number(FONT) + "\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
  text(out, width / 2, MARGIN_TOP - 14, chart.title, "middle", " font-size=\"" + number(FONT + 3) + "\"");
  drawAxes(out, frame, false);
  for (std::size_t i = 0; i < chart.bars.size(); ++i) {
    const Bar& bar = chart.bars[i];
    // half is 0.3 of a slot, so a bar fills 60% of its slot: 710 px and 5 bars give slots of 142
    // px and bars 85.2 px wide.
    const double centre = frame.px(static_cast<double>(i) + 0.5), half = 0.3 * frame.width / slots.high;
    const double low = std::clamp(std::min(bar.from, bar.to), chart.y.low, chart.y.high);
    // The ends are ordered and then clamped to the y range, so a falling bar from 0 to -3 is drawn
    // from -3 up to 0.
    const double high = std::clamp(std::max(bar.from, bar.to), chart.y.low, chart.y.high);
    // A bar with equal ends counts as rising.
    const std::string colour = !bar.colour.empty() ? bar.colour : bar.to >= bar.from ? PALETTE[0] : PALETTE[1];
    // At least a hairline, so that a term of 0 dB still shows where it stands.
    const double top = frame.py(high), tall = std::max(frame.py(low) - top, 1.0);
    out += "<rect x=\"" + number(centre - half) + "\" y=\"" + number(top) + "\" width=\"" + number(2 * half) +
           "\" height=\"" + number(tall) + "\" fill=\"" + text::escapeXml(colour) + "\"/>\n";
    // The value is written 5 px above the bar's top, and the label sits below the frame where x
    // tick labels would be.
    text(out, centre, top - 5, bar.value, "middle");
    text(out, centre, frame.top + frame.height + FONT + 4, bar.label, "middle");
  }
  out += "</svg>\n";
  return out;
}

}  // namespace chart
