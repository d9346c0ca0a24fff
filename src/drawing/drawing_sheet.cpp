/*
 * Builds an SVG drawing sheet of a lens: a border, the section with its upper half hatched and its
 * lower half as an outline view, a centre line, dimensions, notes and a title block. `drawingSvg`
 * drives it. `Sheet` collects the SVG text, each draw function appends its groups in turn, and
 * `finish` closes the document. `Placement` maps design coordinates to millimetres of paper
 * through the scale and `millimetresPerUnit`. `fittingScale` picks a standard scale with `fits`,
 * which tests the same area and rooms that `placementOf` centres the part in.
 */
#include "drawing/drawing_sheet.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "numeric/number_text.h"
#include "text/escape.h"
#include "text/numbers.h"

namespace drawing {
namespace {

// The sheet's layout in millimetres of paper: a filing margin of 20 on the
// left and 10 elsewhere, the title block in the lower right corner, the notes
// beside it, and the room the dimensions take around the part.
constexpr double FILING_MARGIN = 20.0, MARGIN = 10.0;
constexpr double TITLE_WIDTH = 180.0, TITLE_ROW = 7.0;
constexpr int TITLE_ROWS = 6;
// Six rows of 7 mm make a 42 mm band at the foot of the sheet. The view area stops above it, and
// the notes and the title block share it.
constexpr double TITLE_HEIGHT = TITLE_ROW * TITLE_ROWS;
constexpr double PADDING = 4.0;
constexpr double ROOM_LEFT = 22.0, ROOM_RIGHT = 30.0, ROOM_TOP = 16.0, ROOM_BOTTOM = 24.0;
// Lines and letters (ISO 128 and 3098 sizes): wide for edges, narrow for the
// rest; dimension values 3.5 mm high, notes 2.5 mm.
constexpr double WIDE = 0.5, NARROW = 0.25;
constexpr double VALUE_TEXT = 3.5, NOTE_TEXT = 2.5, CAPTION_TEXT = 1.8;
constexpr double ARROW_LENGTH = 3.0, ARROW_HALF_WIDTH = 0.6;

struct Paper {
  double x = 0.0, y = 0.0;
};

// The area left for the part and its dimensions.
struct Area {
  double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
};

// Example on A4 (297 x 210): left 24, top 14, right 283, bottom 210 - 10 - 42 - 4 = 154.
Area viewArea(const SheetSize& sheet) {
  return {FILING_MARGIN + PADDING, MARGIN + PADDING, sheet.widthMm - MARGIN - PADDING,
          sheet.heightMm - MARGIN - TITLE_HEIGHT - PADDING};
}

// The part's own extent: along the axis and across both halves.
struct Extent {
  double zLow = 0.0, zHigh = 0.0, rHigh = 0.0;
  lens::SectionPoint lowest, highest, widest;  // where each is reached
};

// Reads `feedFace.front()`, so the feed face must not be empty; `drawingSvg` checks this before
// placing the part. Each rim piece adds only its end point.
Extent extentOf(const lens::FineProfile& profile) {
  Extent e;
  e.lowest = e.highest = e.widest = profile.feedFace.front();
  e.zLow = e.zHigh = e.lowest.z;
  const auto include = [&e](const lens::SectionPoint& p) {
    if (p.z < e.zLow) e.zLow = p.z, e.lowest = p;
    if (p.z > e.zHigh) e.zHigh = p.z, e.highest = p;
    if (p.r > e.rHigh) e.rHigh = p.r, e.widest = p;
  };
  for (const auto* face : {&profile.feedFace, &profile.radiationFace}) {
    for (const lens::SectionPoint& p : *face) include(p);
  }
  for (const lens::RimPiece& piece : profile.rim) include(piece.to);
  return e;
}

// Glyphs of a UTF-8 text about 0.6 of its height wide.
double textWidth(std::string_view words, double height) {
  std::size_t glyphs = 0;
  // UTF-8 continuation bytes (10xxxxxx) are not counted, so each code point counts once. For
  // example, "Ø12" is 4 bytes but 3 glyphs, which is 6.3 mm wide at 3.5 mm.
  for (unsigned char c : words) glyphs += (c & 0xC0) != 0x80;
  return 0.6 * height * static_cast<double>(glyphs);
}

std::string mm(double value) { return fmt::format("{:.3f}", value); }

// The SVG text of the sheet, element by element.
class Sheet {
 public:
  explicit Sheet(const SheetSize& size) {
    // The viewBox equals the paper size in millimetres, so one user unit is one millimetre. The
    // hatch pattern is narrow strokes 2.5 apart, turned 45°, and `drawPart` fills the section with
    // it through url(#hatch).
    out_ = fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}mm\" height=\"{1}mm\" viewBox=\"0 0 {0} {1}\">\n"
        "  <defs>\n"
        "    <pattern id=\"hatch\" patternUnits=\"userSpaceOnUse\" width=\"2.5\" height=\"2.5\" "
        "patternTransform=\"rotate(45)\">\n"
        "      <line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"2.5\" stroke=\"#000\" stroke-width=\"{2}\"/>\n"
        "    </pattern>\n"
        "  </defs>\n"
        "  <rect width=\"{0}\" height=\"{1}\" fill=\"#fff\"/>\n",
        size.widthMm, size.heightMm, NARROW);
  }

  void polyline(const std::vector<Paper>& points, double width, const std::string& extra = "") {
    shape("polyline", points, width, "fill=\"none\" " + extra);
  }
  void polygon(const std::vector<Paper>& points, double width, const std::string& fill) {
    shape("polygon", points, width, "fill=\"" + fill + "\"");
  }
  void line(Paper a, Paper b, double width, const std::string& extra = "") { polyline({a, b}, width, extra); }
  void rect(double x, double y, double w, double h, double width) {
    out_ += fmt::format("  <rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"none\" stroke=\"#000\" "
                        "stroke-width=\"{}\"/>\n", mm(x), mm(y), mm(w), mm(h), width);
  }
  // A text from its anchor ("start", "middle"), turned by `angle` degrees.
  void text(Paper at, double height, const std::string& words, const char* anchor = "start", double angle = 0.0) {
    // The rotation turns about the anchor itself, so a vertical dimension value turns in place
    // beside its line.
    const std::string turn =
        angle == 0.0 ? "" : fmt::format(" transform=\"rotate({} {} {})\"", angle, mm(at.x), mm(at.y));
    out_ += fmt::format("  <text x=\"{}\" y=\"{}\" font-family=\"sans-serif\" font-size=\"{}\" "
                        "text-anchor=\"{}\" fill=\"#000\"{}>{}</text>\n",
                        mm(at.x), mm(at.y), height, anchor, turn, text::escapeXml(words));
  }
  void group(const char* name) { out_ += fmt::format("  <g class=\"{}\">\n", name); }
  void endGroup() { out_ += "  </g>\n"; }
  std::string finish() { return out_ + "</svg>\n"; }

 private:
  // The points are written as "x,y" pairs in millimetres, with three decimals and separated by
  // spaces.
  void shape(const char* name, const std::vector<Paper>& points, double width, const std::string& extra) {
    out_ += fmt::format("  <{} points=\"", name);
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (i > 0) out_ += ' ';
      out_ += mm(points[i].x) + "," + mm(points[i].y);
    }
    out_ += fmt::format("\" stroke=\"#000\" stroke-width=\"{}\" stroke-linejoin=\"round\" {}/>\n", width, extra);
  }
  std::string out_;
};

void arrow(Sheet& sheet, Paper tip, double dx, double dy) {
  // (dx, dy): the unit direction the arrow points to.
  const Paper base{tip.x - dx * ARROW_LENGTH, tip.y - dy * ARROW_LENGTH};
  // The two base corners sit at ±ARROW_HALF_WIDTH along the perpendicular (-dy, dx). For example,
  // tip (10, 5) with direction (1, 0) gives base (7, 5) and corners (7, 5.6) and (7, 4.4), filled
  // black with no stroke.
  sheet.polygon({tip, {base.x - dy * ARROW_HALF_WIDTH, base.y + dx * ARROW_HALF_WIDTH},
                 {base.x + dy * ARROW_HALF_WIDTH, base.y - dx * ARROW_HALF_WIDTH}},
                0.0, "#000");
}

// A dimension between two points of the part: extension lines from a gap
// beside each point to a little beyond the dimension line, the line with its
// arrows (outside the extension lines when the span is too short for them)
// and the value above it. Horizontal dimensions measure along x at height
// `at`, vertical ones along y at abscissa `at`.
enum class Along { X, Y };
void dimension(Sheet& sheet, Along along, Paper a, Paper b, double at, const std::string& value) {
  constexpr double GAP = 1.0, BEYOND = 1.5;
  const bool x = along == Along::X;
  sheet.group("dimension");
  for (const Paper p : {a, b}) {
    const double from = x ? p.y : p.x;
    // An extension line runs from each point towards the dimension line. It is left out when the
    // point lies within GAP of that line, since there would be nothing to draw.
    const double side = at >= from ? 1.0 : -1.0;
    const Paper start = x ? Paper{p.x, from + side * GAP} : Paper{from + side * GAP, p.y};
    const Paper end = x ? Paper{p.x, at + side * BEYOND} : Paper{at + side * BEYOND, p.y};
    if ((at - from) * side > GAP) sheet.line(start, end, NARROW);
  }
  double low = x ? std::min(a.x, b.x) : std::min(a.y, b.y);
  double high = x ? std::max(a.x, b.x) : std::max(a.y, b.y);
  const auto point = [x, at](double s) { return x ? Paper{s, at} : Paper{at, s}; };
  // Spans under 9 mm leave no room for the arrows between the extension lines. The line then runs
  // 6 mm past each end, and the arrows point inwards. For example, low 10 and high 15 give a line
  // from 4 to 21, with the arrow at 10 pointing towards +x.
  const bool inside = high - low >= 3.0 * ARROW_LENGTH;
  const double out = inside ? 1.0 : -1.0;  // arrows pointing outward from the middle, or inward from outside
  sheet.line(point(inside ? low : low - 2.0 * ARROW_LENGTH), point(inside ? high : high + 2.0 * ARROW_LENGTH), NARROW);
  arrow(sheet, point(low), x ? -out : 0.0, x ? 0.0 : -out);
  arrow(sheet, point(high), x ? out : 0.0, x ? 0.0 : out);
  const double middle = 0.5 * (low + high);
  if (x) {
    // The value sits 1 mm above a horizontal line. A vertical value is turned -90° and sits 1 mm
    // to the left of its line.
    sheet.text({middle, at - 1.0}, VALUE_TEXT, value, "middle");
  } else {
    sheet.text({at - 1.0, middle}, VALUE_TEXT, value, "middle", -90.0);
  }
  sheet.endGroup();
}

// Where the part lies on the paper at a scale.
struct Placement {
  double k = 1.0;  // millimetres of paper per unit of the design
  double left = 0.0, axis = 0.0;
  Extent extent;
  // z maps to x, with zLow at `left`. The radius is subtracted from `axis` because SVG y grows
  // downward, so a positive r lies above the axis. With side = -1 a point is mirrored into the
  // lower half.
  Paper at(double z, double r) const { return {left + (z - extent.zLow) * k, axis - r * k}; }
  Paper at(const lens::SectionPoint& p, double side = 1.0) const { return at(p.z, side * p.r); }
};

Placement placementOf(const DrawingContent& content, const Scale& scale) {
  Placement place;
  place.extent = extentOf(content.profile);
  place.k = scale.factor() * content.millimetresPerUnit;
  const Area area = viewArea(content.sheet);
  const double width = (place.extent.zHigh - place.extent.zLow) * place.k;
  const double spanLeft = area.left + ROOM_LEFT, spanRight = area.right - ROOM_RIGHT;
  // Centres the part across the span left between the rooms, and centres the axis vertically in
  // the same way. On A4 with a 100 mm wide part: spanLeft 46 and spanRight 253 give left 99.5, and
  // the axis lies at 0.5 * (14 + 16 + 154 - 24) = 80.
  place.left = 0.5 * (spanLeft + spanRight - width);
  place.axis = 0.5 * (area.top + ROOM_TOP + area.bottom - ROOM_BOTTOM);
  return place;
}

std::string length(const DrawingContent& content, double value) {
  return fmt::format("{:.{}f}", value, content.decimals);
}

// Two lengths print alike: one dimension says both.
bool printedAlike(const DrawingContent& content, double a, double b) { return length(content, a) == length(content, b); }

void drawPart(Sheet& sheet, const DrawingContent& content, const Placement& place) {
  const auto outline = lens::sectionOutline(content.profile);
  std::vector<Paper> upper, lower;
  for (const auto& p : outline) {
    upper.push_back(place.at(p));
    lower.push_back(place.at(p, -1.0));
  }
  sheet.group("section");
  // The upper outline is closed into a polygon and hatched as the cut section. The lower half
  // stays an open polyline without hatching.
  sheet.polygon(upper, WIDE, "url(#hatch)");
  sheet.endGroup();
  sheet.group("view");
  sheet.polyline(lower, WIDE);
  sheet.endGroup();
  const Extent& e = place.extent;
  sheet.group("centre-line");
  const Paper from = place.at(e.zLow, 0.0), to = place.at(e.zHigh, 0.0);
  // The chain line extends 5 mm past the part at each end.
  sheet.line({from.x - 5.0, from.y}, {to.x + 5.0, to.y}, NARROW, "stroke-dasharray=\"12 2 1.5 2\"");
  sheet.endGroup();
}

void drawDimensions(Sheet& sheet, const DrawingContent& content, const Placement& place) {
  const lens::Dimensions& d = content.dimensions;
  const lens::FineProfile& f = content.profile;
  const Extent& e = place.extent;
  const double top = place.axis - e.rHigh * place.k, bottom = place.axis + e.rHigh * place.k;
  const double left = place.at(e.zLow, 0.0).x, right = place.at(e.zHigh, 0.0).x;
  const std::string diameter = "\u00D8";
  // The rows stack outwards from the part. Overall length is 16 mm below it and centre thickness 8
  // mm below. Edge thickness is 8 mm above, and the flange 15 mm above. The outside diameter is 18
  // mm to the right, the aperture 9 mm to the right, and the feed-side rim 9 mm to the left.
  dimension(sheet, Along::X, place.at(e.lowest, -1.0), place.at(e.highest, -1.0), bottom + 16.0,
            length(content, d.overallLength));
  dimension(sheet, Along::X, place.at(f.feedFace.front()), place.at(f.radiationFace.front()), bottom + 8.0,
            length(content, d.centreThickness));
  dimension(sheet, Along::X, place.at(f.feedFace.back()), place.at(f.radiationFace.back()), top - 8.0,
            length(content, d.axialEdgeThickness));
  dimension(sheet, Along::Y, place.at(e.widest), place.at(e.widest, -1.0), right + 18.0,
            diameter + length(content, d.outsideDiameter));
  // The aperture and feed-rim diameters are drawn only when they print differently from the
  // outside diameter, so the same value is never dimensioned twice.
  if (!printedAlike(content, d.apertureDiameter, d.outsideDiameter)) {
    dimension(sheet, Along::Y, place.at(f.radiationFace.back()), place.at(f.radiationFace.back(), -1.0), right + 9.0,
              diameter + length(content, d.apertureDiameter));
  }
  if (!printedAlike(content, d.feedRimDiameter, d.outsideDiameter)) {
    dimension(sheet, Along::Y, place.at(f.feedFace.back()), place.at(f.feedFace.back(), -1.0), left - 9.0,
              diameter + length(content, d.feedRimDiameter));
  }
  if (content.flange) {
    const lens::Flange& flange = content.flange->shape;
    const double face = content.flange->mountingFace;
    // Measured at the part's widest radius, from the mounting face across the flange thickness.
    dimension(sheet, Along::X, place.at(face, e.rHigh), place.at(face + flange.thickness, e.rHigh), top - 15.0,
              length(content, flange.thickness));
  }
}

std::vector<std::string> noteLines(const DrawingContent& content) {
  const lens::Dimensions& d = content.dimensions;
  const std::string unit = content.title.unit.empty() ? "mm (no unit given)" : content.title.unit;
  std::vector<std::string> lines = {
      fmt::format("Lengths in {}; faces drawn within {:.3g}", unit, content.tolerance),
      "Aperture \u00D8" + length(content, d.apertureDiameter) + ", feed " + length(content, d.focalDistance) +
          " before the feed-side vertex",
      "Rim ray in the lens " + length(content, d.edgeThickness)};
  if (content.flange) {
    lines.push_back("Feed " + length(content, content.flange->mountingFace) + " before the flange's feed-side face");
  }
  if (content.tolerances) {
    const lens::Tolerances& t = *content.tolerances;
    // Tolerance values get one decimal more than lengths. The ± bound is √3 times the rms, the
    // half-width of a uniform spread with that rms; for example, rms 0.010 gives ±0.017.
    const int extra = content.decimals + 1;
    lines.push_back(fmt::format("At {:.6g} GHz (\u03BB {:.{}f}), for {:g} dB of gain:", content.frequencyGHz,
                                t.wavelength, extra, lens::TOLERATED_GAIN_LOSS_DB));
    lines.push_back(fmt::format("faces and thickness {:.{}f} rms (\u00B1{:.{}f})", t.surfaceRms, extra,
                                std::sqrt(3.0) * t.surfaceRms, extra));
    lines.push_back(fmt::format("\u03B5 {} \u00B1{:.3g} (focus moves {:g} \u03BB)", content.title.epsilon,
                                t.permittivity, lens::TOLERATED_FOCUS_SHIFT_WAVELENGTHS));
  } else {
    lines.push_back("No frequency given: no tolerances from the gain");
  }
  return lines;
}

void drawNotes(Sheet& sheet, const DrawingContent& content) {
  const double top = content.sheet.heightMm - MARGIN - TITLE_HEIGHT;
  sheet.group("notes");
  double y = top + 4.0;
  for (const std::string& note : noteLines(content)) {
    sheet.text({FILING_MARGIN + 3.0, y}, NOTE_TEXT, note);
    y += 1.8 * NOTE_TEXT;
  }
  sheet.endGroup();
}

// A value shrunk to its cell's width down to the caption's size, then cut.
void cellText(Sheet& sheet, Paper at, double width, double height, std::string words) {
  // Width grows linearly with height, so this is the height at which the text just fills the cell,
  // kept between the caption size and the given height. For example, 50 glyphs at 3.5 mm are 105
  // mm wide, and in an 87 mm cell that gives 2.9 mm. The 1e-9 floor keeps empty text from dividing
  // by zero.
  const double fitting = height * width / std::max(textWidth(words, height), 1e-9);
  height = std::clamp(fitting, CAPTION_TEXT, height);
  while (textWidth(words, height) > width && !words.empty()) {
    do {
      words.pop_back();
    } while (!words.empty() && (static_cast<unsigned char>(words.back()) & 0xC0) == 0x80);
    if (!words.empty()) words.pop_back();
    words += "\u2026";
  }
  sheet.text(at, height, words);
}

void drawTitleBlock(Sheet& sheet, const DrawingContent& content, const Scale& scale) {
  const TitleBlock& t = content.title;
  const double left = content.sheet.widthMm - MARGIN - TITLE_WIDTH;
  const double top = content.sheet.heightMm - MARGIN - TITLE_HEIGHT;
  const double half = TITLE_WIDTH / 2.0;
  // Empty optional fields print as "-", so no title cell is left blank.
  const auto orDash = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
  struct Cell {
    const char* caption;
    std::string value;
  };
  const Cell cells[TITLE_ROWS][2] = {
      {{"Part", t.name.empty() ? "Lens" : t.name}, {"Project", orDash(t.project)}},
      {{"Material", orDash(t.material)}, {"Dielectric constant \u03B5", t.epsilon}},
      {{"Density (g/cm\u00B3)", orDash(t.density)}, {"Mass (g)", orDash(t.mass)}},
      {{"Unit", t.unit.empty() ? "mm (no unit given)" : t.unit}, {"Scale", scaleText(scale)}},
      {{"Sheet", content.sheet.name + " landscape"}, {"Date", t.date}},
      {{"Drawn by", t.program}, {"Section", "upper half, faces as designed"}}};
  sheet.group("title-block");
  sheet.rect(left, top, TITLE_WIDTH, TITLE_HEIGHT, WIDE);
  for (int row = 0; row < TITLE_ROWS; ++row) {
    const double y = top + TITLE_ROW * row;
    if (row > 0) sheet.line({left, y}, {left + TITLE_WIDTH, y}, NARROW);
    for (int column = 0; column < 2; ++column) {
      const double x = left + half * column;
      // In each 90 mm cell, the caption sits 2.4 mm below the row's top line and the value 6.2 mm
      // below it, with 1.5 mm of inset on the left.
      sheet.text({x + 1.5, y + 2.4}, CAPTION_TEXT, cells[row][column].caption);
      cellText(sheet, {x + 1.5, y + 6.2}, half - 3.0, VALUE_TEXT, cells[row][column].value);
    }
  }
  sheet.line({left + half, top}, {left + half, top + TITLE_HEIGHT}, NARROW);
  sheet.endGroup();
}

}  // namespace

std::optional<SheetSize> sheetNamed(std::string_view name) {
  // Only these two names are known, both given landscape (width before height); any other name
  // gives no size.
  if (name == "A4") return SheetSize{"A4", 297.0, 210.0};
  if (name == "A3") return SheetSize{"A3", 420.0, 297.0};
  return std::nullopt;
}

std::string scaleText(const Scale& scale) {
  return numeric::shortest(scale.drawn) + ":" + numeric::shortest(scale.actual);
}

std::optional<Scale> readScale(std::string_view text) {
  // Splits at the first colon. Each side must read as a number above zero; the `!(x > 0)` form
  // also turns down NaN. Their ratio must be finite and positive, which turns down pairs whose
  // quotient overflows or underflows to zero.
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto drawn = text::readNumber(text.substr(0, colon));
  const auto actual = text::readNumber(text.substr(colon + 1));
  if (!drawn || !actual || !(*drawn > 0.0) || !(*actual > 0.0)) return std::nullopt;
  if (!std::isfinite(*drawn / *actual) || !(*drawn / *actual > 0.0)) return std::nullopt;
  return Scale{*drawn, *actual};
}

bool fits(const DrawingContent& content, const Scale& scale) {
  const Extent e = extentOf(content.profile);
  const double k = scale.factor() * content.millimetresPerUnit;
  const Area area = viewArea(content.sheet);
  const double width = area.right - area.left - ROOM_LEFT - ROOM_RIGHT;
  const double height = area.bottom - area.top - ROOM_TOP - ROOM_BOTTOM;
  // Uses the same view area and rooms that `placementOf` centres in. The full diameter, 2 * rHigh,
  // must fit, because both halves are drawn. On A4 the room left is 207 mm wide and 100 mm high.
  return (e.zHigh - e.zLow) * k <= width && 2.0 * e.rHigh * k <= height;
}

Scale fittingScale(const DrawingContent& content) {
  // Enlargements from 5e12:1 down to 1:1, then reductions 1:2, 1:5, 1:10 ... 1:1e13.
  for (int exponent = 12; exponent >= 0; --exponent) {
    for (const double mantissa : {5.0, 2.0, 1.0}) {
      const Scale scale{mantissa * std::pow(10.0, exponent), 1.0};
      if (fits(content, scale)) return scale;
    }
  }
  Scale scale;
  for (int exponent = 0; exponent <= 12; ++exponent) {
    for (const double mantissa : {2.0, 5.0, 10.0}) {
      scale = Scale{1.0, mantissa * std::pow(10.0, exponent)};
      if (fits(content, scale)) return scale;
    }
  }
  // When even the smallest scale fails, the last one tried (1:1e13) is returned anyway.
  return scale;
}

std::string drawingSvg(const DrawingContent& content, const Scale& scale) {
  Sheet sheet(content.sheet);
  const double w = content.sheet.widthMm, h = content.sheet.heightMm;
  // The border runs inside the 20 mm filing margin on the left and the 10 mm margins elsewhere.
  sheet.rect(FILING_MARGIN, MARGIN, w - FILING_MARGIN - MARGIN, h - 2.0 * MARGIN, WIDE);
  // The part and its dimensions need the feed face's first point. Without it the sheet still gets
  // its border, notes and title block. The order of calls sets the SVG painting order.
  if (!content.profile.feedFace.empty()) {
    const Placement place = placementOf(content, scale);
    drawPart(sheet, content, place);
    drawDimensions(sheet, content, place);
  }
  drawNotes(sheet, content);
  drawTitleBlock(sheet, content, scale);
  return sheet.finish();
}

}  // namespace drawing
