// The section drawing: the lens's meridian section, the feed, some rays, and
// the dimension lines an engineer reads off a part drawing (focal distance,
// centre and edge thickness, aperture diameter), a scale and the unit. The
// same drawing is the `--svg` file and the report's figure.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "lens/lens_writers.h"

#include "lens/dimensions.h"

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

// The drawing on paper: every coordinate in millimetres of the printed page,
// the lens drawn at a standard scale, text, arrows and lines in millimetres
// whatever the design's unit, so that the drawing prints at its size and its
// labels render alike for a lens in micrometres or in metres.
constexpr double TEXT_MM = 3.5;          // text height
constexpr double OUTLINE_MM = 0.35;      // the lens's outline
constexpr double BODY_MM = 110.0;        // the lens and its rays at most this wide and high
constexpr double SHEET_WIDTH_MM = 180.0;  // the whole drawing within A4 less 15 mm margins
constexpr double SHEET_HEIGHT_MM = 240.0;

// Millimetres in one design unit; a design without a unit is drawn as if in millimetres.
double millimetresPerUnit(const std::string& unit) {
  if (unit == "cm") return 10.0;
  if (unit == "m") return 1000.0;
  if (unit == "in") return 25.4;
  return 1.0;
}

// A standard drawing scale: `paper` : `part`, one of them 1, the other 1, 2
// or 5 times a power of ten.
struct DrawingScale {
  double paper = 1.0, part = 1.0;
  double factor() const { return paper / part; }
};

// The 1, 2 or 5 times a power of ten nearest to x from below (or above).
double seriesBelow(double x) {
  const double decade = std::pow(10.0, std::floor(std::log10(x) + 1e-9));
  for (double m : {5.0, 2.0, 1.0}) {
    if (m * decade <= x * (1.0 + 1e-9)) return m * decade;
  }
  return 0.5 * decade;
}
double seriesAbove(double x) {
  const double decade = std::pow(10.0, std::floor(std::log10(x) - 1e-9));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * decade >= x * (1.0 - 1e-9)) return m * decade;
  }
  return 10.0 * decade;
}

// The largest standard scale at which `extentMm` (the part's size in
// millimetres) is drawn at most `limitMm` long.
DrawingScale largestScale(double extentMm, double limitMm) {
  if (!(extentMm > 0.0) || !std::isfinite(extentMm)) return {};
  if (extentMm <= limitMm) return {seriesBelow(limitMm / extentMm), 1.0};
  return {1.0, seriesAbove(extentMm / limitMm)};
}

// The next smaller standard scale.
DrawingScale smallerScale(DrawingScale s) {
  if (s.paper > 1.0) return {seriesBelow(s.paper * (1.0 - 1e-6)), 1.0};
  return {1.0, seriesAbove(s.part * (1.0 + 1e-6))};
}

std::string ratioText(double value) { return fmt::format("{:.6g}", value); }

// "scale 1:2"; without a unit, what a unit becomes on paper.
std::string scaleText(DrawingScale s, const std::string& unit) {
  if (unit.empty()) return "scale: 1 unit drawn as " + ratioText(s.factor()) + " mm";
  return "scale " + ratioText(s.paper) + ":" + ratioText(s.part);
}

// The drawing's measures: the part's extents in its unit, and on paper the
// millimetres per unit of the design (the scale times the unit's size).
struct Layout {
  double size = 0.0;    // the larger of the lens's length and its aperture, design unit
  double text = TEXT_MM;
  double stroke = OUTLINE_MM;
  double zLow = 0.0, zHigh = 0.0, rHigh = 0.0;
  double plane = 0.0;   // where the drawn rays end, design unit
  double paper = 1.0;   // millimetres on paper per design unit
  int digits = 7;       // significant digits of the coordinates
};

Layout layoutOf(const std::vector<Sample>& samples, const FineProfile& faces) {
  Layout l;
  const auto include = [&l](double z, double r) {
    l.zLow = std::min(l.zLow, z);
    l.zHigh = std::max(l.zHigh, z);
    l.rHigh = std::max(l.rHigh, r);
  };
  for (const Sample& s : samples) {
    include(s.z1, s.r1);
    include(s.z2, s.r2);
  }
  for (const auto* face : {&faces.feedFace, &faces.radiationFace}) {
    for (const SectionPoint& p : *face) include(p.z, p.r);
  }
  for (const RimPiece& piece : faces.rim) include(piece.to.z, piece.to.r);
  l.size = std::max({l.zHigh - l.zLow, 2.0 * l.rHigh, 1e-300});
  l.plane = l.zHigh + 0.15 * l.size;
  return l;
}

// The elements drawn so far, in millimetres on paper, and the box that holds
// them (text by an estimate of its width), from which the view box is made:
// nothing is clipped.
class Canvas {
 public:
  explicit Canvas(const Layout& layout) : l_(layout) {}

  void element(const char* name, const std::vector<Point>& points, const std::string& style) {
    body_ += "  <";
    body_ += name;
    body_ += " points=\"";
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (i > 0) body_ += ' ';
      number(body_, points[i].z);
      body_ += ',';
      number(body_, -points[i].r);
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
    number(body_, at.z);
    body_ += "\" y=\"";
    number(body_, -at.r);
    body_ += "\" font-size=\"";
    appendDrawingNumber(body_, l_.text);
    body_ += "\" font-family=\"sans-serif\" text-anchor=\"";
    body_ += anchor;
    body_ += "\" fill=\"#222\"";
    if (degrees != 0.0) {
      body_ += " transform=\"rotate(";
      appendDrawingNumber(body_, degrees);
      body_ += ' ';
      number(body_, at.z);
      body_ += ' ';
      number(body_, -at.r);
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

  // The size of everything drawn, margins included, in millimetres.
  double width() const { return zHigh_ - zLow_ + 2.0 * margin(); }
  double height() const { return rHigh_ - rLow_ + 2.0 * margin(); }

  // The whole document, framed with a margin around everything drawn, as
  // large as it prints: width and height in millimetres, one user unit a millimetre.
  std::string document(const char* title, const std::string& description) const {
    const double box[] = {zLow_ - margin(), -rHigh_ - margin(), width(), height()};
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"";
    for (std::size_t k = 0; k < 4; ++k) {
      if (k > 0) out += ' ';
      number(out, box[k]);
    }
    out += "\" width=\"";
    number(out, box[2]);
    out += "mm\" height=\"";
    number(out, box[3]);
    out += "mm\">\n  <title>";
    out += title;
    out += "</title>\n  <desc>";
    out += description;
    out += "</desc>\n  <rect";
    const char* names[] = {" x=\"", " y=\"", " width=\"", " height=\""};
    for (std::size_t k = 0; k < 4; ++k) {
      out += names[k];
      number(out, box[k]);
      out += '"';
    }
    out += " fill=\"#fff\"/>\n";
    out += body_;
    out += "</svg>\n";
    return out;
  }

 private:
  double margin() const { return 0.8 * l_.text; }

  // A coordinate with the digits the faces' tolerance needs.
  void number(std::string& out, double value) const {
    char buffer[40];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, l_.digits);
    out.append(buffer, result.ptr);
  }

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

// A dimension on paper: the line from a to b with arrowheads at both ends,
// extension lines from the measured points fromA and fromB, and the value
// written on the side `side` (a unit vector) of the line's middle.
struct Dimension {
  Point fromA, fromB, a, b;
  Point side;
  std::string text;
};

void dimension(Canvas& canvas, const Dimension& d, const Layout& l) {
  canvas.raw("  <g class=\"dimension\">\n");
  const std::string dashed = strokeStyle("#777", 0.5 * l.stroke) + " stroke-dasharray=\"" +
                             fmt::format("{:.3g}", 0.3 * l.text) + "\"";
  canvas.element("polyline", {d.fromA, d.a}, dashed);
  canvas.element("polyline", {d.fromB, d.b}, dashed);
  const Point span = d.b - d.a;
  const double length = std::max(std::hypot(span.z, span.r), 1e-9);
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
double scaleLength(double size) { return seriesBelow(0.2 * size); }

void dimensions(Canvas& canvas, const Design& design, const std::string& unit, DrawingScale scale, const Layout& l) {
  const Sample& axis = design.samples.front();
  const Sample& rim = design.samples.back();
  const auto paper = [&l](double z, double r) { return Point{l.paper * z, l.paper * r}; };
  const double below = -(l.paper * l.rHigh + 2.2 * l.text);  // first row of dimensions under the lens
  const double row = 2.6 * l.text;
  const Point up{0.0, 1.0};
  // Focal distance: feed to the lens's vertex on the axis.
  const Point vertex = paper(axis.z1, 0.0), back = paper(axis.z2, 0.0);
  dimension(canvas, {{0.0, 0.0}, vertex, {0.0, below}, {vertex.z, below}, up,
                     "focal distance " + valueText(axis.z1, unit)},
            l);
  // Centre thickness on the axis.
  dimension(canvas, {vertex, back, {vertex.z, below - row}, {back.z, below - row}, up,
                     "centre thickness " + valueText(axis.pathLength, unit)},
            l);
  // Edge thickness along the rim ray, beside it on the side away from the axis.
  const Point inner = paper(rim.z1, rim.r1), outer = paper(rim.z2, rim.r2);
  const Point along = outer - inner;
  const double length = std::max(std::hypot(along.z, along.r), 1e-12);
  Point normal{-along.r / length, along.z / length};
  if (normal.r < 0.0) normal = -1.0 * normal;
  const double offset = 1.6 * l.text;
  dimension(canvas, {inner, outer, inner + offset * normal, outer + offset * normal, normal,
                     "edge thickness " + valueText(rim.pathLength, unit)},
            l);
  // Aperture diameter, beyond the ends of the rays.
  const Point top = paper(l.plane, rim.r2), bottom = paper(l.plane, -rim.r2);
  const double zd = top.z + 1.2 * l.text;
  dimension(canvas, {top, bottom, {zd, top.r}, {zd, bottom.r}, {1.0, 0.0},
                     "aperture \u2300 " + valueText(2.0 * rim.r2, unit)},
            l);
  // The scale: the ratio, and a bar of a round length in the unit of every length.
  const double bar = scaleLength(l.size);
  const double zs = l.paper * l.zLow, rs = below - 2.0 * row, barEnd = zs + l.paper * bar;
  const std::string thick = strokeStyle("#222", 1.5 * l.stroke);
  canvas.raw("  <g class=\"scale\">\n");
  canvas.element("polyline", {{zs, rs}, {barEnd, rs}}, thick);
  for (double z : {zs, barEnd}) canvas.element("polyline", {{z, rs + 0.3 * l.text}, {z, rs - 0.3 * l.text}}, thick);
  canvas.text({barEnd + 0.5 * l.text, rs - 0.35 * l.text}, "start",
              valueText(bar, unit) + (unit.empty() ? " (lengths in the design's unit)" : ""));
  canvas.text({zs, rs - 1.9 * l.text}, "start", scaleText(scale, unit));
  canvas.raw("  </g>\n");
}

// Each face's polyline from the exact faces within the tolerance; the
// samples' points where the faces cannot be re-synthesised that finely
// (`exact` then false).
FineProfile facesOf(const Design& design, double tolerance, bool& exact) {
  FineProfile faces = design.complete() ? fineProfile(design.request, tolerance) : FineProfile{};
  exact = !faces.feedFace.empty();
  if (exact) return faces;
  for (const Sample& s : design.samples) {
    faces.feedFace.push_back({s.z1, s.r1});
    faces.radiationFace.push_back({s.z2, s.r2});
  }
  return faces;
}

// The chordal tolerance asked for, or 1e-4 of the aperture diameter; never
// finer than 1e-7 of the lens, which no drawing can show.
double drawingTolerance(const Design& design, std::optional<double> tolerance) {
  const double aperture = design.samples.empty() ? 0.0 : 2.0 * design.samples.back().r2;
  const double asked = tolerance && *tolerance > 0.0 ? *tolerance : 1e-4 * aperture;
  return std::max(asked, 1e-7 * aperture);
}

// The matching layer in both halves: a body's outline (from the axis to the
// axis) filled, a grooved face's outline as a line.
void drawMatching(Canvas& canvas, const MatchingOutlines& matching, const Layout& l) {
  std::string style = "stroke=\"#2e7d32\" stroke-width=\"";
  appendDrawingNumber(style, l.stroke);
  style += "\" stroke-linejoin=\"round\"";
  for (const auto& chain : matching) {
    if (chain.empty()) continue;
    const bool body = chain.front().r == 0.0 && chain.back().r == 0.0;
    for (double side : {1.0, -1.0}) {
      std::vector<Point> points;
      for (const SectionPoint& p : chain) points.push_back({l.paper * p.z, side * l.paper * p.r});
      canvas.element(body ? "polygon" : "polyline", points,
                     body ? "class=\"matching\" fill=\"#c8e6c9\" " + style : "class=\"matching\" fill=\"none\" " + style);
    }
  }
}

// The section drawn on paper at `scale`: the faces, the rays, the dimensions and the feed.
std::string drawSection(const Design& design, const FineProfile& faces, int64_t rayStep, const std::string& unit,
                        DrawingScale scale, Layout l, std::optional<double> tolerance, const MatchingOutlines& matching,
                        double& width, double& height) {
  l.paper = scale.factor() * millimetresPerUnit(unit);
  // Enough digits that a coordinate's rounding stays well within the tolerance.
  const double extentMm = l.paper * 2.0 * l.size;
  const double ratio = extentMm / (0.1 * l.paper * tolerance.value_or(l.size));
  l.digits = std::isfinite(ratio) && ratio > 1.0 ? std::clamp(static_cast<int>(std::ceil(std::log10(ratio))), 7, 15) : 7;
  Canvas canvas(l);

  // The section: feed-side face from rim to rim, then the radiation-side face back.
  std::vector<Point> section;
  const auto& feedFace = faces.feedFace;
  const auto& backFace = faces.radiationFace;
  for (auto p = feedFace.rbegin(); p != feedFace.rend(); ++p) section.push_back({l.paper * p->z, -l.paper * p->r});
  for (const SectionPoint& p : feedFace) section.push_back({l.paper * p.z, l.paper * p.r});
  for (const RimPiece& piece : faces.rim) section.push_back({l.paper * piece.to.z, l.paper * piece.to.r});
  for (auto p = backFace.rbegin(); p != backFace.rend(); ++p) section.push_back({l.paper * p->z, l.paper * p->r});
  for (const SectionPoint& p : backFace) section.push_back({l.paper * p.z, -l.paper * p.r});
  // The lower half's rim pieces back towards the feed-side rim, where the polygon closes.
  for (auto piece = faces.rim.rbegin(); piece != faces.rim.rend(); ++piece) {
    if (piece != faces.rim.rbegin()) section.push_back({l.paper * piece->to.z, -l.paper * piece->to.r});
  }
  std::string style = "fill=\"#cfe3f5\" stroke=\"#1f4e79\" stroke-width=\"";
  appendDrawingNumber(style, l.stroke);
  style += "\" stroke-linejoin=\"round\"";
  canvas.element("polygon", section, style);
  drawMatching(canvas, matching, l);

  const std::string rayStyle = strokeStyle("#c0392b", 0.5 * l.stroke);
  const auto& samples = design.samples;
  for (std::size_t i : drawnRays(samples.size(), rayStep)) {
    const Sample& s = samples[i];
    for (double side : {1.0, -1.0}) {
      if (side < 0.0 && i == 0) continue;  // the axial ray once
      canvas.element("polyline",
                     {{0.0, 0.0},
                      {l.paper * s.z1, side * l.paper * s.r1},
                      {l.paper * s.z2, side * l.paper * s.r2},
                      {l.paper * l.plane, side * l.paper * s.r2}},
                     rayStyle);
    }
  }
  if (!samples.empty()) dimensions(canvas, design, unit, scale, l);
  std::string feed = "  <circle cx=\"0\" cy=\"0\" r=\"";
  appendDrawingNumber(feed, 4.0 * l.stroke);
  feed += "\" fill=\"#000\"><title>feed</title></circle>\n";
  canvas.raw(feed);
  canvas.text({0.0, 0.8 * l.text}, "middle", "feed");
  width = canvas.width();
  height = canvas.height();
  const std::string faceText =
      tolerance ? "The faces within " + valueText(*tolerance, unit) + " of the exact faces" : "The faces through the samples";
  return canvas.document("Lens section with rays from the feed, dimensioned",
                         faceText + "; the rays through the samples of the table; " + scaleText(scale, unit) + ".");
}
}  // namespace

std::string svgSection(const Design& design, int64_t rayStep, const std::string& unit,
                       std::optional<double> tolerance, const std::vector<RimPiece>& rim,
                       const MatchingOutlines& matching) {
  const double chordal = drawingTolerance(design, tolerance);
  bool exact = false;
  FineProfile faces = facesOf(design, chordal, exact);
  faces.rim = rim;
  const Layout l = layoutOf(design.samples, faces);
  // The largest standard scale at which the lens and its rays fit the body's
  // box and the whole drawing, labels and all, fits the sheet.
  const double lensMm = millimetresPerUnit(unit) * std::max(l.plane - std::min(0.0, l.zLow), 2.0 * l.rHigh);
  DrawingScale scale = largestScale(lensMm, BODY_MM);
  for (int attempt = 0;; ++attempt) {
    double width = 0.0, height = 0.0;
    std::string drawing =
        drawSection(design, faces, rayStep, unit, scale, l, exact ? std::optional(chordal) : std::nullopt, matching,
                    width, height);
    if ((width <= SHEET_WIDTH_MM && height <= SHEET_HEIGHT_MM) || attempt == 8) return drawing;
    scale = smallerScale(scale);
  }
}

void writeSvgSection(std::ostream& out, const Design& design, int64_t rayStep, const std::string& unit,
                     std::optional<double> tolerance, const std::vector<RimPiece>& rim,
                     const MatchingOutlines& matching) {
  // The view box comes from every element drawn, so the page is made whole first.
  out << svgSection(design, rayStep, unit, tolerance, rim, matching);
}

}  // namespace lens
