// The section drawing: the lens's meridian section, the feed, some rays, and
// the dimension lines an engineer reads off a part drawing (focal distance,
// centre and edge thickness, aperture diameter), a scale and the unit. The
// same drawing is the `--svg` file and the report's figure.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "lens/lens_writers.h"

namespace lens {
namespace {

// Seven significant digits: far below what a drawing can show.
void appendDrawingNumber(std::string& out, double value) {
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
  out.append(buffer, result.ptr);
}

// A drawing point: z to the right, r up (SVG's y runs down).
struct Point {
  double z = 0.0, r = 0.0;
};

Point operator+(Point a, Point b) { return {a.z + b.z, a.r + b.r}; }
Point operator-(Point a, Point b) { return {a.z - b.z, a.r - b.r}; }
Point operator*(double k, Point a) { return {k * a.z, k * a.r}; }

// The estimated width of a text: glyphs about 0.6 of its height wide.
double textLength(const std::string& words, double height) {
  std::size_t glyphs = 0;
  for (unsigned char c : words) glyphs += (c & 0xC0) != 0x80;  // UTF-8 lead bytes
  return 0.6 * height * static_cast<double>(glyphs);
}

// The drawing's measures: every size in the design's length unit, scaled to
// the lens so that the drawing looks the same whatever its size.
struct Layout {
  double size = 0.0;    // the larger of the lens's length and its aperture
  double text = 0.0;    // text height
  double stroke = 0.0;  // outline width
  double zLow = 0.0, zHigh = 0.0, rHigh = 0.0;
  double plane = 0.0;   // where the drawn rays end
};

Layout layoutOf(const std::vector<Sample>& samples) {
  Layout l;
  for (const Sample& s : samples) {
    l.zLow = std::min({l.zLow, s.z1, s.z2});
    l.zHigh = std::max({l.zHigh, s.z1, s.z2});
    l.rHigh = std::max({l.rHigh, s.r1, s.r2});
  }
  l.size = std::max({l.zHigh - l.zLow, 2.0 * l.rHigh, 1e-9});
  l.text = 0.032 * l.size;
  l.stroke = 0.002 * l.size;
  l.plane = l.zHigh + 0.15 * l.size;
  return l;
}

// The elements drawn so far and the box that holds them (text by an estimate
// of its width), from which the view box is made: nothing is clipped.
class Canvas {
 public:
  explicit Canvas(const Layout& layout) : l_(layout) {}

  void element(const char* name, const std::vector<Point>& points, const std::string& style) {
    body_ += "  <";
    body_ += name;
    body_ += " points=\"";
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (i > 0) body_ += ' ';
      appendDrawingNumber(body_, points[i].z);
      body_ += ',';
      appendDrawingNumber(body_, -points[i].r);
      include(points[i]);
    }
    body_ += "\" ";
    body_ += style;
    body_ += "/>\n";
  }

  // Text at a point, anchored at its middle or start, turned by `degrees`
  // clockwise about that point (0 for horizontal text).
  void text(Point at, const char* anchor, const std::string& words, double degrees = 0.0) {
    body_ += "  <text x=\"";
    appendDrawingNumber(body_, at.z);
    body_ += "\" y=\"";
    appendDrawingNumber(body_, -at.r);
    body_ += "\" font-size=\"";
    appendDrawingNumber(body_, l_.text);
    body_ += "\" font-family=\"sans-serif\" text-anchor=\"";
    body_ += anchor;
    body_ += "\" fill=\"#222\"";
    if (degrees != 0.0) {
      body_ += " transform=\"rotate(";
      appendDrawingNumber(body_, degrees);
      body_ += ' ';
      appendDrawingNumber(body_, at.z);
      body_ += ' ';
      appendDrawingNumber(body_, -at.r);
      body_ += ")\"";
    }
    body_ += '>';
    body_ += words;
    body_ += "</text>\n";
    // The text's box, glyphs about 0.6 of the height wide, turned with it.
    const double length = textLength(words, l_.text);
    const double before = anchor[0] == 'm' ? 0.5 * length : 0.0;
    const double turn = degrees * std::numbers::pi / 180.0;
    const Point along{std::cos(turn), -std::sin(turn)}, up{std::sin(turn), std::cos(turn)};
    for (double x : {-before, length - before}) {
      for (double y : {-0.3 * l_.text, l_.text}) include(at + x * along + y * up);
    }
  }

  void raw(const std::string& text) { body_ += text; }

  // The whole document, framed with a margin around everything drawn.
  std::string document(const char* title) const {
    const double margin = 0.8 * l_.text;
    const double left = zLow_ - margin, top = -rHigh_ - margin;
    const double width = zHigh_ - zLow_ + 2.0 * margin, height = rHigh_ - rLow_ + 2.0 * margin;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"";
    const double box[] = {left, top, width, height};
    for (std::size_t k = 0; k < 4; ++k) {
      if (k > 0) out += ' ';
      appendDrawingNumber(out, box[k]);
    }
    out += "\" width=\"800\" height=\"";
    appendDrawingNumber(out, std::round(800.0 * height / width));
    out += "\">\n  <title>";
    out += title;
    out += "</title>\n  <rect";
    const char* names[] = {" x=\"", " y=\"", " width=\"", " height=\""};
    for (std::size_t k = 0; k < 4; ++k) {
      out += names[k];
      appendDrawingNumber(out, box[k]);
      out += '"';
    }
    out += " fill=\"#fff\"/>\n";
    out += body_;
    out += "</svg>\n";
    return out;
  }

 private:
  void include(Point p) {
    zLow_ = std::min(zLow_, p.z);
    zHigh_ = std::max(zHigh_, p.z);
    rLow_ = std::min(rLow_, p.r);
    rHigh_ = std::max(rHigh_, p.r);
  }

  const Layout& l_;
  std::string body_;
  double zLow_ = 0.0, zHigh_ = 0.0, rLow_ = 0.0, rHigh_ = 0.0;
};

std::string strokeStyle(const char* colour, double width) {
  std::string style = "fill=\"none\" stroke=\"";
  style += colour;
  style += "\" stroke-width=\"";
  appendDrawingNumber(style, width);
  style += "\"";
  return style;
}

// Samples whose rays are drawn: every step-th from the axis, and the rim.
std::vector<std::size_t> drawnRays(std::size_t samples, int64_t step) {
  std::vector<std::size_t> rays;
  const auto stride = static_cast<std::size_t>(std::max<int64_t>(step, 1));
  for (std::size_t i = 0; i < samples; i += stride) rays.push_back(i);
  if (samples > 0 && rays.back() != samples - 1) rays.push_back(samples - 1);
  return rays;
}

std::string valueText(double value, const std::string& unit) {
  const std::string number = fmt::format("{:.6g}", value);
  return unit.empty() ? number : number + " " + unit;
}

// An arrowhead at `tip` pointing along the unit vector `along`.
void arrowhead(Canvas& canvas, Point tip, Point along, const Layout& l) {
  const double length = 0.9 * l.text, half = 0.25 * l.text;
  const Point across{-along.r, along.z};
  const Point back = tip - length * along;
  canvas.element("polygon", {tip, back + half * across, back - half * across}, "fill=\"#222\"");
}

// A dimension: the line from a to b with arrowheads at both ends, extension
// lines from the measured points fromA and fromB, and the value written on
// the side `side` (a unit vector) of the line's middle.
struct Dimension {
  Point fromA, fromB, a, b;
  Point side;
  std::string text;
};

void dimension(Canvas& canvas, const Dimension& d, const Layout& l) {
  canvas.raw("  <g class=\"dimension\">\n");
  const std::string dashed = strokeStyle("#777", 0.5 * l.stroke) + " stroke-dasharray=\"" +
                             std::to_string(0.3 * l.text) + "\"";
  canvas.element("polyline", {d.fromA, d.a}, dashed);
  canvas.element("polyline", {d.fromB, d.b}, dashed);
  const Point span = d.b - d.a;
  const double length = std::max(std::hypot(span.z, span.r), 1e-12 * l.size);
  const Point unit = (1.0 / length) * span;
  // Arrowheads inside the ends, or outside pointing in where the line is too short.
  const double arrow = 0.9 * l.text;
  const bool inside = length > 2.5 * arrow;
  const Point reach = (inside ? 0.0 : 1.5 * arrow) * unit;
  canvas.element("polyline", {d.a - reach, d.b + reach}, strokeStyle("#222", 0.6 * l.stroke));
  arrowhead(canvas, d.b, inside ? unit : -1.0 * unit, l);
  arrowhead(canvas, d.a, inside ? -1.0 * unit : unit, l);
  // The value along the line, reading left to right (or upwards), on the
  // side `side` of it; beyond the end b where it is longer than the line.
  double degrees = -std::atan2(span.r, span.z) * 180.0 / std::numbers::pi;
  if (degrees > 90.0 || degrees < -90.0) degrees += degrees > 0.0 ? -180.0 : 180.0;
  const double turn = degrees * std::numbers::pi / 180.0;
  const Point reading{std::cos(turn), -std::sin(turn)}, up{std::sin(turn), std::cos(turn)};
  if (textLength(d.text, l.text) + arrow < length) {
    canvas.text(0.5 * (d.a + d.b) + 0.35 * l.text * d.side, "middle", d.text, degrees);
  } else {
    const bool bLast = unit.z * reading.z + unit.r * reading.r >= 0.0;
    const Point end = bLast ? d.b + reach : d.a - reach;
    canvas.text(end + 0.5 * l.text * reading - 0.35 * l.text * up, "start", d.text, degrees);
  }
  canvas.raw("  </g>\n");
}

// The largest 1, 2 or 5 times a power of ten at most a fifth of the drawing.
double scaleLength(double size) {
  const double target = 0.2 * size;
  const double decade = std::pow(10.0, std::floor(std::log10(target)));
  for (double factor : {5.0, 2.0, 1.0}) {
    if (factor * decade <= target) return factor * decade;
  }
  return decade;
}

void dimensions(Canvas& canvas, const Design& design, const std::string& unit, const Layout& l) {
  const Sample& axis = design.samples.front();
  const Sample& rim = design.samples.back();
  const double below = -(l.rHigh + 2.2 * l.text);  // first row of dimensions under the lens
  const double row = 2.6 * l.text;
  const Point up{0.0, 1.0};
  // Focal distance: feed to the lens's vertex on the axis.
  dimension(canvas, {{0.0, 0.0}, {axis.z1, 0.0}, {0.0, below}, {axis.z1, below}, up,
                     "focal distance " + valueText(axis.z1, unit)},
            l);
  // Centre thickness on the axis.
  dimension(canvas, {{axis.z1, 0.0}, {axis.z2, 0.0}, {axis.z1, below - row}, {axis.z2, below - row}, up,
                     "centre thickness " + valueText(axis.pathLength, unit)},
            l);
  // Edge thickness along the rim ray, beside it on the side away from the axis.
  const Point inner{rim.z1, rim.r1}, outer{rim.z2, rim.r2};
  const Point along = outer - inner;
  const double length = std::max(std::hypot(along.z, along.r), 1e-12);
  Point normal{-along.r / length, along.z / length};
  if (normal.r < 0.0) normal = -1.0 * normal;
  const double offset = 1.6 * l.text;
  dimension(canvas, {inner, outer, inner + offset * normal, outer + offset * normal, normal,
                     "edge thickness " + valueText(rim.pathLength, unit)},
            l);
  // Aperture diameter, beyond the ends of the rays.
  const double zd = l.plane + 1.2 * l.text;
  dimension(canvas, {{l.plane, rim.r2}, {l.plane, -rim.r2}, {zd, rim.r2}, {zd, -rim.r2}, {1.0, 0.0},
                     "aperture \u2300 " + valueText(2.0 * rim.r2, unit)},
            l);
  // The scale: a bar of a round length, and the unit of every length.
  const double bar = scaleLength(l.size);
  const double zs = l.zLow, rs = below - 2.0 * row;
  const std::string thick = strokeStyle("#222", 1.5 * l.stroke);
  canvas.raw("  <g class=\"scale\">\n");
  canvas.element("polyline", {{zs, rs}, {zs + bar, rs}}, thick);
  for (double z : {zs, zs + bar}) canvas.element("polyline", {{z, rs + 0.3 * l.text}, {z, rs - 0.3 * l.text}}, thick);
  canvas.text({zs + bar + 0.5 * l.text, rs - 0.35 * l.text}, "start",
              valueText(bar, unit) + (unit.empty() ? " (lengths in the design's unit)" : ""));
  canvas.raw("  </g>\n");
}
}  // namespace

std::string svgSection(const Design& design, int64_t rayStep, const std::string& unit) {
  const auto& samples = design.samples;
  const Layout l = layoutOf(samples);
  Canvas canvas(l);

  // The section: feed-side face from rim to rim, then the radiation-side face back.
  std::vector<Point> section;
  for (auto s = samples.rbegin(); s != samples.rend(); ++s) section.push_back({s->z1, -s->r1});
  for (const Sample& s : samples) section.push_back({s.z1, s.r1});
  for (auto s = samples.rbegin(); s != samples.rend(); ++s) section.push_back({s->z2, s->r2});
  for (const Sample& s : samples) section.push_back({s.z2, -s.r2});
  std::string style = "fill=\"#cfe3f5\" stroke=\"#1f4e79\" stroke-width=\"";
  appendDrawingNumber(style, l.stroke);
  style += "\"";
  canvas.element("polygon", section, style);

  const std::string rayStyle = strokeStyle("#c0392b", 0.5 * l.stroke);
  for (std::size_t i : drawnRays(samples.size(), rayStep)) {
    const Sample& s = samples[i];
    for (double side : {1.0, -1.0}) {
      if (side < 0.0 && i == 0) continue;  // the axial ray once
      canvas.element("polyline",
                     {{0.0, 0.0}, {s.z1, side * s.r1}, {s.z2, side * s.r2}, {l.plane, side * s.r2}},
                     rayStyle);
    }
  }
  if (!samples.empty()) dimensions(canvas, design, unit, l);
  std::string feed = "  <circle cx=\"0\" cy=\"0\" r=\"";
  appendDrawingNumber(feed, 4.0 * l.stroke);
  feed += "\" fill=\"#000\"><title>feed</title></circle>\n";
  canvas.raw(feed);
  canvas.text({0.0, 0.8 * l.text}, "middle", "feed");
  return canvas.document("Lens section with rays from the feed, dimensioned");
}

void writeSvgSection(std::ostream& out, const Design& design, int64_t rayStep, const std::string& unit) {
  // The view box comes from every element drawn, so the page is made whole first.
  out << svgSection(design, rayStep, unit);
}

}  // namespace lens
