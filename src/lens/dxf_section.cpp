/*
 * Writes the lens's half-section as DXF text: each face as a line, an arc or a cubic spline, the
 * rim as lines, optional MATCHING polylines, and a dashed axis, with z as the drawing's x and r as
 * its y. Tables, blocks, entities and objects are built into the body first, because the header's
 * $HANDSEED must be one past the last entity handle, known only once the entities are numbered.
 * The header is then put in front. Table objects carry the fixed handles of Handle, and entities
 * count upward after them.
 */
#include "lens/dxf_section.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

namespace lens {
namespace {

// Any unit name other than in, cm or m is written as millimetres.
int insunits(const std::string& unit) {
  if (unit == "in") return 1;
  if (unit == "cm") return 5;
  if (unit == "m") return 6;
  return 4;  // mm
}

// The handles of the objects every drawing has, in the order written; the
// entities take theirs from FIRST_ENTITY on.
enum Handle : unsigned {
  // The values run consecutively from 1, so adding a name before FIRST_ENTITY moves every entity's
  // handle; 0 stands for no owner.
  NO_OWNER = 0,
  VPORT_TABLE = 1, ACTIVE_VPORT,
  LTYPE_TABLE, BYBLOCK, BYLAYER, CONTINUOUS, CENTER,
  LAYER_TABLE, LAYER_0, LAYER_CONTOUR, LAYER_AXIS,
  STYLE_TABLE, STANDARD_STYLE,
  VIEW_TABLE, UCS_TABLE,
  APPID_TABLE, ACAD_APPID,
  DIMSTYLE_TABLE, STANDARD_DIMSTYLE,
  BLOCK_RECORD_TABLE, MODEL_SPACE_RECORD, PAPER_SPACE_RECORD,
  MODEL_SPACE_BLOCK, MODEL_SPACE_END, PAPER_SPACE_BLOCK, PAPER_SPACE_END,
  ROOT_DICTIONARY, GROUP_DICTIONARY,
  FIRST_ENTITY
};

// Group codes and values, one a line, into a string.
class DxfText {
 public:
  void group(int code, const std::string& value) {
    text_ += std::to_string(code);
    text_ += '\n';
    text_ += value;
    text_ += '\n';
  }
  void group(int code, const char* value) { group(code, std::string(value)); }
  // Shortest round-trip digits: the drawing holds the curves' doubles.
  void group(int code, double value) {
    char buffer[32];
    // Adding 0.0 turns a negative zero into a positive one, so -0 is never written; 32 characters
    // hold any double's shortest form.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0);
    group(code, std::string(buffer, result.ptr));
  }
  void whole(int code, long value) { group(code, std::to_string(value)); }
  void handle(int code, unsigned value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    group(code, std::string(buffer, result.ptr));
  }
  // A point's x and y (codes 10 and 20, or 11 and 21, ...) and z = 0.
  void point(int code, double x, double y) {
    // The y and z codes follow the x code by 10 and 20: code 10 gives 20 and 30, code 11 gives 21
    // and 31.
    group(code, x);
    group(code + 10, y);
    group(code + 20, 0.0);
  }
  void section(const char* name) {
    group(0, "SECTION");
    group(2, name);
  }
  void endSection() { group(0, "ENDSEC"); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// A table's head: handle, no owner, its entry count.
void tableHead(DxfText& dxf, const char* name, unsigned handle, int entries) {
  dxf.group(0, "TABLE");
  dxf.group(2, name);
  dxf.handle(5, handle);
  dxf.handle(330, NO_OWNER);
  dxf.group(100, "AcDbSymbolTable");
  dxf.whole(70, entries);
}

void tableEntry(DxfText& dxf, const char* type, unsigned handle, unsigned table, const char* subclass,
                const char* name) {
  dxf.group(0, type);
  // DIMSTYLE records take their handle under code 105; every other type here uses code 5.
  dxf.handle(type == std::string("DIMSTYLE") ? 105 : 5, handle);
  dxf.handle(330, table);
  dxf.group(100, "AcDbSymbolTableRecord");
  dxf.group(100, subclass);
  dxf.group(2, name);
  dxf.whole(70, 0);
}

// The drawing's bounds after the axial shift; the least r is taken as the axis, 0.
struct Extent {
  double minZ = 0.0, maxZ = 0.0, maxR = 0.0;
};

// The active viewport, showing the whole drawing.
void viewports(DxfText& dxf, const Extent& e) {
  tableHead(dxf, "VPORT", VPORT_TABLE, 1);
  tableEntry(dxf, "VPORT", ACTIVE_VPORT, VPORT_TABLE, "AcDbViewportTableRecord", "*Active");
  dxf.point(10, 0.0, 0.0);
  dxf.point(11, 1.0, 1.0);
  // The view is centred on the middle of the z span and half the largest radius, and its height is
  // 1.2 times the larger of that radius and half the length: z from 0 to 30 with maxR 10 gives
  // centre (15, 5) and height 18.
  dxf.group(12, 0.5 * (e.minZ + e.maxZ));
  dxf.group(22, 0.5 * e.maxR);
  dxf.group(16, 0.0);
  dxf.group(26, 0.0);
  dxf.group(36, 1.0);
  dxf.group(40, 1.2 * std::max(e.maxR, (e.maxZ - e.minZ) / 2.0));
  dxf.group(41, 2.0);
  dxf.group(0, "ENDTAB");
}

// ByBlock, ByLayer, Continuous and CENTER (long dash, gap, short dash, gap),
// its pattern a tenth of `axisLength`.
void linetypes(DxfText& dxf, double axisLength) {
  tableHead(dxf, "LTYPE", LTYPE_TABLE, 4);
  const auto plain = [&](unsigned handle, const char* name, const char* description) {
    tableEntry(dxf, "LTYPE", handle, LTYPE_TABLE, "AcDbLinetypeTableRecord", name);
    dxf.group(3, description);
    dxf.whole(72, 65);
    dxf.whole(73, 0);
    dxf.group(40, 0.0);
  };
  plain(BYBLOCK, "ByBlock", "");
  plain(BYLAYER, "ByLayer", "");
  plain(CONTINUOUS, "Continuous", "Solid line");
  tableEntry(dxf, "LTYPE", CENTER, LTYPE_TABLE, "AcDbLinetypeTableRecord", "CENTER");
  dxf.group(3, "Center ____ _ ____ _ ____");
  dxf.whole(72, 65);
  // The dashes (positive) and gaps (negative) add up in size to 0.625 + 3 × 0.125 = 1 pattern, the
  // total under 40: an axis 50 long gives 5, then 3.125, -0.625, 0.625, -0.625.
  const double pattern = axisLength / 10.0;
  const double elements[] = {0.625 * pattern, -0.125 * pattern, 0.125 * pattern, -0.125 * pattern};
  dxf.whole(73, 4);
  dxf.group(40, pattern);
  for (double element : elements) {
    dxf.group(49, element);
    dxf.whole(74, 0);
  }
  dxf.group(0, "ENDTAB");
}

// With the matching layer's outline, its layer takes the first entity's
// handle (the entities the ones after it).
void layers(DxfText& dxf, bool matching) {
  // MATCHING takes FIRST_ENTITY as its handle, so dxfSection starts the entities one later
  // whenever there are chains.
  tableHead(dxf, "LAYER", LAYER_TABLE, matching ? 4 : 3);
  const auto layer = [&](unsigned handle, const char* name, int colour, const char* linetype) {
    tableEntry(dxf, "LAYER", handle, LAYER_TABLE, "AcDbLayerTableRecord", name);
    dxf.whole(62, colour);
    dxf.group(6, linetype);
  };
  layer(LAYER_0, "0", 7, "Continuous");
  layer(LAYER_CONTOUR, "CONTOUR", 7, "Continuous");
  layer(LAYER_AXIS, "AXIS", 1, "CENTER");
  if (matching) layer(FIRST_ENTITY, "MATCHING", 3, "Continuous");
  dxf.group(0, "ENDTAB");
}

void otherTables(DxfText& dxf) {
  tableHead(dxf, "STYLE", STYLE_TABLE, 1);
  tableEntry(dxf, "STYLE", STANDARD_STYLE, STYLE_TABLE, "AcDbTextStyleTableRecord", "Standard");
  dxf.group(40, 0.0);
  dxf.group(41, 1.0);
  dxf.group(50, 0.0);
  dxf.whole(71, 0);
  dxf.group(42, 2.5);
  dxf.group(3, "txt");
  dxf.group(4, "");
  dxf.group(0, "ENDTAB");
  // VIEW and UCS are written as empty tables.
  tableHead(dxf, "VIEW", VIEW_TABLE, 0);
  dxf.group(0, "ENDTAB");
  tableHead(dxf, "UCS", UCS_TABLE, 0);
  dxf.group(0, "ENDTAB");
  tableHead(dxf, "APPID", APPID_TABLE, 1);
  tableEntry(dxf, "APPID", ACAD_APPID, APPID_TABLE, "AcDbRegAppTableRecord", "ACAD");
  dxf.group(0, "ENDTAB");
  tableHead(dxf, "DIMSTYLE", DIMSTYLE_TABLE, 1);
  dxf.group(100, "AcDbDimStyleTable");
  tableEntry(dxf, "DIMSTYLE", STANDARD_DIMSTYLE, DIMSTYLE_TABLE, "AcDbDimStyleTableRecord", "Standard");
  dxf.group(0, "ENDTAB");
  tableHead(dxf, "BLOCK_RECORD", BLOCK_RECORD_TABLE, 2);
  tableEntry(dxf, "BLOCK_RECORD", MODEL_SPACE_RECORD, BLOCK_RECORD_TABLE, "AcDbBlockTableRecord", "*Model_Space");
  tableEntry(dxf, "BLOCK_RECORD", PAPER_SPACE_RECORD, BLOCK_RECORD_TABLE, "AcDbBlockTableRecord", "*Paper_Space");
  dxf.group(0, "ENDTAB");
}

void block(DxfText& dxf, const char* name, unsigned record, unsigned begin, unsigned end, bool paper) {
  dxf.group(0, "BLOCK");
  dxf.handle(5, begin);
  dxf.handle(330, record);
  dxf.group(100, "AcDbEntity");
  // Group 67 set to 1 marks the paper-space block and its end; the model-space pair leaves it out.
  if (paper) dxf.whole(67, 1);
  dxf.group(8, "0");
  dxf.group(100, "AcDbBlockBegin");
  dxf.group(2, name);
  dxf.whole(70, 0);
  dxf.point(10, 0.0, 0.0);
  dxf.group(3, name);
  dxf.group(1, "");
  dxf.group(0, "ENDBLK");
  dxf.handle(5, end);
  dxf.handle(330, record);
  dxf.group(100, "AcDbEntity");
  if (paper) dxf.whole(67, 1);
  dxf.group(8, "0");
  dxf.group(100, "AcDbBlockEnd");
}

void objects(DxfText& dxf) {
  dxf.section("OBJECTS");
  // The root dictionary has no owner and points to the group dictionary under 350, and the group
  // dictionary names the root as its owner under 330.
  dxf.group(0, "DICTIONARY");
  dxf.handle(5, ROOT_DICTIONARY);
  dxf.handle(330, NO_OWNER);
  dxf.group(100, "AcDbDictionary");
  dxf.whole(281, 1);
  dxf.group(3, "ACAD_GROUP");
  dxf.handle(350, GROUP_DICTIONARY);
  dxf.group(0, "DICTIONARY");
  dxf.handle(5, GROUP_DICTIONARY);
  dxf.handle(330, ROOT_DICTIONARY);
  dxf.group(100, "AcDbDictionary");
  dxf.whole(281, 1);
  dxf.endSection();
}

// The model space's entities, each with the next handle.
class Entities {
 public:
  // Every entity adds shift to its z and takes handles from first upward; next() gives the first
  // handle not yet used.
  Entities(DxfText& dxf, double shift, unsigned first) : dxf_(dxf), shift_(shift), next_(first) {}

  void line(const char* layer, SectionPoint from, SectionPoint to) {
    head("LINE", layer, "AcDbLine");
    dxf_.point(10, from.z + shift_, from.r);
    dxf_.point(11, to.z + shift_, to.r);
  }

  void arc(const FaceCurve& face) {
    head("ARC", "CONTOUR", "AcDbCircle");
    const SectionPoint c = face.centre;
    dxf_.point(10, c.z + shift_, c.r);
    dxf_.group(40, face.radius);
    dxf_.group(100, "AcDbArc");
    // Both ends lie at or above the axis: counter-clockwise from the lower angle.
    const double a = degrees(face.points.front(), c), b = degrees(face.points.back(), c);
    // For ends at 150 and 30 degrees around the centre, the arc runs from 30 to 150.
    dxf_.group(50, std::min(a, b));
    dxf_.group(51, std::max(a, b));
  }

  // The chain of spans, from its last point to its first when `reversed`.
  void spline(const FaceCurve& face, bool reversed) {
    head("SPLINE", "CONTOUR", "AcDbSpline");
    dxf_.group(210, 0.0);  // the normal of its plane
    dxf_.group(220, 0.0);
    dxf_.group(230, 1.0);
    dxf_.whole(70, 8);  // planar
    dxf_.whole(71, 3);
    const std::size_t spans = face.knots.size() - 1;
    // A chain of cubic spans has 3 spans + 1 control points, and its knots are four zeros, each
    // interior knot three times, then four totals: 4 + 3(spans - 1) + 4 = 3 spans + 5, so each
    // span is its own Bezier piece.
    dxf_.whole(72, static_cast<long>(3 * spans + 5));
    dxf_.whole(73, static_cast<long>(face.points.size()));
    dxf_.whole(74, 0);
    dxf_.group(42, 1e-10);
    dxf_.group(43, 1e-10);
    const double total = face.knots.back();
    // Reversal mirrors the parameters: for knots {0, 1, 3} the interior knot becomes 3 - 1 = 2,
    // and the points are read from the last.
    const auto knot = [&](std::size_t i) { return reversed ? total - face.knots[spans - i] : face.knots[i]; };
    for (int k = 0; k < 4; ++k) dxf_.group(40, 0.0);
    for (std::size_t i = 1; i < spans; ++i) {
      for (int k = 0; k < 3; ++k) dxf_.group(40, knot(i));
    }
    for (int k = 0; k < 4; ++k) dxf_.group(40, total);
    for (std::size_t i = 0; i < face.points.size(); ++i) {
      const SectionPoint& p = face.points[reversed ? face.points.size() - 1 - i : i];
      dxf_.point(10, p.z + shift_, p.r);
    }
  }

  unsigned next() const { return next_; }

 private:
  static double degrees(SectionPoint p, SectionPoint centre) {
    return std::atan2(p.r - centre.r, p.z - centre.z) * (180.0 / std::numbers::pi);
  }

  void head(const char* type, const char* layer, const char* subclass) {
    dxf_.group(0, type);
    // next_ rises after each use, so every entity gets a distinct handle, and each entity is owned
    // by the model-space record.
    dxf_.handle(5, next_++);
    dxf_.handle(330, MODEL_SPACE_RECORD);
    dxf_.group(100, "AcDbEntity");
    dxf_.group(8, layer);
    dxf_.group(100, subclass);
  }

  DxfText& dxf_;
  double shift_;
  unsigned next_;
};

// The feed-side face is written from axis to rim and the radiation-side face from rim to axis, so
// lines and splines follow the outline in one direction; arcs take no direction.
void writeFace(Entities& entities, const FaceCurve& curve, bool towardsAxis) {
  const SectionPoint& axis = curve.points.front();
  const SectionPoint& rim = curve.points.back();
  switch (curve.kind) {
    case FaceCurve::Kind::Line: entities.line("CONTOUR", towardsAxis ? rim : axis, towardsAxis ? axis : rim); break;
    case FaceCurve::Kind::Arc: entities.arc(curve); break;
    case FaceCurve::Kind::Bezier: entities.spline(curve, towardsAxis); break;
  }
}

// Only the listed points of the faces and the rim pieces' ends enter the extent, not the curves
// between them.
Extent extentOf(const FaceCurve& feed, const FaceCurve& radiation, const std::vector<RimPiece>& rim, double shift) {
  Extent e{feed.points.front().z + shift, feed.points.front().z + shift, 0.0};
  const auto include = [&e, shift](const SectionPoint& p) {
    e.minZ = std::min(e.minZ, p.z + shift);
    e.maxZ = std::max(e.maxZ, p.z + shift);
    e.maxR = std::max(e.maxR, p.r);
  };
  for (const FaceCurve* curve : {&feed, &radiation}) {
    for (const SectionPoint& p : curve->points) include(p);
  }
  for (const RimPiece& piece : rim) include(piece.to);
  return e;
}

// The rim's straight pieces, a LINE each, from the feed-side face's rim to
// the radiation-side face's (one LINE straight across without pieces, none
// when the rims meet); the last piece ends where the fitted face does.
void writeRim(Entities& entities, const SectionPoint& feedRim, const SectionPoint& radiationRim,
              const std::vector<RimPiece>& rim) {
  std::vector<SectionPoint> corners;
  for (const RimPiece& piece : rim) corners.push_back(piece.to);
  if (corners.empty()) corners.push_back(radiationRim);
  // The last corner is replaced by the radiation-side face's rim, so the outline closes exactly on
  // the fitted curve's end; with no pieces, this single corner gives one line straight across.
  corners.back() = radiationRim;
  SectionPoint at = feedRim;
  for (const SectionPoint& to : corners) {
    // A piece of zero length writes no LINE, so rims that meet give none.
    if (at.z != to.z || at.r != to.r) entities.line("CONTOUR", at, to);
    at = to;
  }
}

}  // namespace

std::string dxfSection(const FaceCurve& feedFace, const FaceCurve& radiationFace, double axialShift,
                       const std::string& unit, const std::vector<std::vector<SectionPoint>>& matching,
                       const std::vector<RimPiece>& rim) {
  Extent e = extentOf(feedFace, radiationFace, rim, axialShift);
  for (const auto& chain : matching) {
    for (const SectionPoint& p : chain) {
      e.minZ = std::min(e.minZ, p.z + axialShift);
      e.maxZ = std::max(e.maxZ, p.z + axialShift);
      e.maxR = std::max(e.maxR, p.r);
    }
  }
  // The axis overhangs by a tenth of the largest radius at each end (maxR 20 gives 2). Its ends
  // leave out the shift because Entities adds it back, and the extent then grows by the same
  // margin to include them.
  const double margin = 0.1 * e.maxR;
  const SectionPoint axisFrom{e.minZ - margin - axialShift, 0.0}, axisTo{e.maxZ + margin - axialShift, 0.0};
  e.minZ -= margin;
  e.maxZ += margin;

  DxfText body;
  body.section("CLASSES");
  body.endSection();
  body.section("TABLES");
  viewports(body, e);
  linetypes(body, e.maxZ - e.minZ);
  layers(body, !matching.empty());
  otherTables(body);
  body.endSection();
  body.section("BLOCKS");
  block(body, "*Model_Space", MODEL_SPACE_RECORD, MODEL_SPACE_BLOCK, MODEL_SPACE_END, false);
  block(body, "*Paper_Space", PAPER_SPACE_RECORD, PAPER_SPACE_BLOCK, PAPER_SPACE_END, true);
  body.endSection();
  body.section("ENTITIES");
  Entities entities(body, axialShift, matching.empty() ? FIRST_ENTITY : FIRST_ENTITY + 1);
  // The feed-side face, then the rim, then the radiation-side face back to the axis: the contour's
  // order around the section.
  writeFace(entities, feedFace, false);
  writeRim(entities, feedFace.points.back(), radiationFace.points.back(), rim);
  writeFace(entities, radiationFace, true);
  for (const auto& chain : matching) {
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      const SectionPoint& a = chain[i];
      const SectionPoint& b = chain[i + 1];
      // Repeated points in a chain give no line.
      if (a.z != b.z || a.r != b.r) entities.line("MATCHING", a, b);
    }
  }
  entities.line("AXIS", axisFrom, axisTo);
  body.endSection();
  objects(body);
  body.group(0, "EOF");

  DxfText head;
  head.section("HEADER");
  head.group(9, "$ACADVER");
  head.group(1, "AC1015");
  head.group(9, "$DWGCODEPAGE");
  head.group(3, "ANSI_1252");
  head.group(9, "$HANDSEED");
  head.handle(5, entities.next());
  head.group(9, "$INSUNITS");
  head.whole(70, insunits(unit));
  head.group(9, "$MEASUREMENT");
  // $MEASUREMENT is 0 for inches and 1 for every other unit.
  head.whole(70, unit == "in" ? 0 : 1);
  head.group(9, "$EXTMIN");
  head.point(10, e.minZ, 0.0);
  head.group(9, "$EXTMAX");
  head.point(10, e.maxZ, e.maxR);
  head.endSection();
  return head.text() + body.text();
}

}  // namespace lens
