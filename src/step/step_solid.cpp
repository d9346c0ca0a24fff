// STEP through OpenCASCADE: the half-section's outline in the xz plane
// (x = r), revolved once about the z axis, put in an XCAF document with its
// names and material, transferred as a manifold solid and written to memory,
// never to a file.
#include "step/step_solid.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPCAFControl_Controller.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <StepData_Protocol.hxx>
#include <StepData_StepModel.hxx>
#include <StepData_StepWriter.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_MaterialTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_WorkSession.hxx>
#include <gp.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace step {
namespace {

using lens::SectionPoint;

// The unit's name as the STEP translator knows it.
const char* unitName(const std::string& unit) {
  if (unit == "cm") return "CM";
  if (unit == "m") return "M";
  if (unit == "in") return "INCH";
  return "MM";
}

gp_Pnt pointOf(const SectionPoint& p, double shift) { return gp_Pnt(p.r, 0.0, p.z + shift); }

bool same(const SectionPoint& a, const SectionPoint& b) { return a.z == b.z && a.r == b.r; }

// A face's cubic interpolating B-spline, from `from` to `to` (vertices shared
// with the neighbouring edges).
TopoDS_Edge faceEdge(const std::vector<SectionPoint>& points, bool reversed, double shift,
                     const TopoDS_Vertex& from, const TopoDS_Vertex& to) {
  const int count = static_cast<int>(points.size());
  Handle(TColgp_HArray1OfPnt) poles = new TColgp_HArray1OfPnt(1, count);
  for (int i = 0; i < count; ++i) {
    const SectionPoint& p = points[static_cast<std::size_t>(reversed ? count - 1 - i : i)];
    poles->SetValue(i + 1, pointOf(p, shift));
  }
  GeomAPI_Interpolate interpolation(poles, Standard_False, 1e-12);
  interpolation.Perform();
  if (!interpolation.IsDone()) throw Standard_Failure("a face's profile cannot be interpolated");
  return BRepBuilderAPI_MakeEdge(interpolation.Curve(), from, to).Edge();
}

// A face's edges from `from` to `to`: one cubic B-spline through its points,
// or, on a grooved face (neighbouring points at one radius are a groove's
// wall), a B-spline along each ridge top and groove floor and a line each wall.
template <typename Add>
void addFaceEdges(const char* name, const std::vector<SectionPoint>& points, bool reversed, double shift,
                  const TopoDS_Vertex& from, const TopoDS_Vertex& to, const Add& add) {
  std::vector<SectionPoint> q(points);
  if (reversed) std::reverse(q.begin(), q.end());
  std::vector<std::size_t> corners{0};
  for (std::size_t i = 0; i + 1 < q.size(); ++i) {
    if (q[i].r == q[i + 1].r) {
      if (corners.back() != i) corners.push_back(i);
      corners.push_back(i + 1);
    }
  }
  if (corners.back() != q.size() - 1) corners.push_back(q.size() - 1);
  if (corners.size() == 2) {
    add(name, faceEdge(points, reversed, shift, from, to));
    return;
  }
  TopoDS_Vertex start = from;
  for (std::size_t c = 0; c + 1 < corners.size(); ++c) {
    const std::size_t a = corners[c], b = corners[c + 1];
    const TopoDS_Vertex end = b == q.size() - 1 ? to : BRepBuilderAPI_MakeVertex(pointOf(q[b], shift)).Vertex();
    if (b == a + 1) {
      add(name, BRepBuilderAPI_MakeEdge(start, end).Edge());
    } else {
      const std::vector<SectionPoint> run(q.begin() + static_cast<std::ptrdiff_t>(a),
                                          q.begin() + static_cast<std::ptrdiff_t>(b) + 1);
      add(name, faceEdge(run, false, shift, start, end));
    }
    start = end;
  }
}

// The solid and the faces each edge of the outline swept, by name.
struct NamedSolid {
  TopoDS_Shape solid;
  std::vector<std::pair<const char*, TopoDS_Shape>> faces;
};

// The profile with a rim band or centre shorter than SHORTEST_EDGE closed up:
// the radiation-side face's end moved onto the feed-side face's.
lens::FineProfile closedUp(lens::FineProfile profile) {
  const auto close = [](const SectionPoint& keep, SectionPoint& move) {
    if (std::hypot(move.z - keep.z, move.r - keep.r) < SHORTEST_EDGE) move = keep;
  };
  close(profile.feedFace.front(), profile.radiationFace.front());
  if (profile.rim.empty()) close(profile.feedFace.back(), profile.radiationFace.back());
  return profile;
}

// The straight pieces from the feed-side rim to the radiation-side rim, each
// named for what it is; a corner nearer its predecessor than SHORTEST_EDGE is
// passed over.
template <class MakeVertex, class AddEdge>
void addRimEdges(const lens::FineProfile& profile, const TopoDS_Vertex& feedRim, const TopoDS_Vertex& radiationRim,
                 MakeVertex vertex, AddEdge add) {
  std::vector<lens::RimPiece> pieces = profile.rim;
  if (pieces.empty()) pieces.push_back({profile.radiationFace.back(), lens::Piece::Rim});
  TopoDS_Vertex current = feedRim;
  SectionPoint at = profile.feedFace.back();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const bool last = i + 1 == pieces.size();
    const SectionPoint& to = pieces[i].to;
    if (!last && std::hypot(to.z - at.z, to.r - at.r) < SHORTEST_EDGE) continue;
    const TopoDS_Vertex next = last ? radiationRim : vertex(to);
    if (!current.IsSame(next)) {
      add(pieces[i].piece == lens::Piece::Flange ? "flange" : "rim", BRepBuilderAPI_MakeEdge(current, next).Edge());
    }
    current = next;
    at = to;
  }
}

// The middle of an edge of the section.
gp_Pnt edgeMiddle(const TopoDS_Edge& edge) {
  const BRepAdaptor_Curve curve(edge);
  return curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter()));
}

// The face of the solid through a point (within the confusion distance), or
// nothing. The revolution records no face for an edge square to the axis (a
// flat ring): the middle of its edge lies on that face alone.
std::optional<TopoDS_Shape> faceThrough(const TopoDS_Shape& solid, const gp_Pnt& point) {
  const TopoDS_Vertex vertex = BRepBuilderAPI_MakeVertex(point).Vertex();
  for (TopExp_Explorer faces(solid, TopAbs_FACE); faces.More(); faces.Next()) {
    BRepExtrema_DistShapeShape distance(vertex, faces.Current());
    if (distance.IsDone() && distance.Value() < SHORTEST_EDGE) return faces.Current();
  }
  return std::nullopt;
}

NamedSolid revolvedSolid(const lens::FineProfile& profile, double shift) {
  const auto& feed = profile.feedFace;
  const auto& radiation = profile.radiationFace;
  const auto vertex = [shift](const SectionPoint& p) { return BRepBuilderAPI_MakeVertex(pointOf(p, shift)).Vertex(); };
  const TopoDS_Vertex feedAxis = vertex(feed.front()), feedRim = vertex(feed.back());
  const TopoDS_Vertex radiationRim = same(feed.back(), radiation.back()) ? feedRim : vertex(radiation.back());
  const TopoDS_Vertex radiationAxis = same(feed.front(), radiation.front()) ? feedAxis : vertex(radiation.front());

  BRepBuilderAPI_MakeWire wire;
  std::vector<std::pair<const char*, TopoDS_Edge>> named;
  const auto add = [&](const char* name, const TopoDS_Edge& edge) {
    wire.Add(edge);
    if (!wire.IsDone()) throw Standard_Failure("the section's outline does not close");
    if (name) named.emplace_back(name, wire.Edge());
  };
  addFaceEdges("feed face", feed, false, shift, feedAxis, feedRim, add);
  addRimEdges(profile, feedRim, radiationRim, vertex, add);
  addFaceEdges("radiation face", radiation, true, shift, radiationRim, radiationAxis, add);
  if (!radiationAxis.IsSame(feedAxis)) add(nullptr, BRepBuilderAPI_MakeEdge(radiationAxis, feedAxis).Edge());
  BRepBuilderAPI_MakeFace section(wire.Wire(), Standard_True);
  if (!section.IsDone()) throw Standard_Failure("the section's outline bounds no plane face");
  BRepPrimAPI_MakeRevol revolution(section.Face(), gp::OZ(), 2.0 * std::numbers::pi);
  if (!revolution.IsDone()) throw Standard_Failure("the section cannot be revolved");
  NamedSolid out{revolution.Shape(), {}};
  if (!BRepCheck_Analyzer(out.solid).IsValid()) throw Standard_Failure("the revolved solid is not valid");
  for (const auto& [name, edge] : named) {
    const TopTools_ListOfShape& generated = revolution.Generated(edge);
    for (const TopoDS_Shape& face : generated) out.faces.emplace_back(name, face);
    if (generated.IsEmpty()) {
      if (const auto face = faceThrough(out.solid, edgeMiddle(edge))) out.faces.emplace_back(name, *face);
    }
  }
  return out;
}

Handle(TCollection_HAsciiString) ascii(const std::string& text) { return new TCollection_HAsciiString(text.c_str()); }

void setName(const TDF_Label& label, const std::string& name) {
  TDataStd_Name::Set(label, TCollection_ExtendedString(name.c_str(), Standard_True));
}

// A matching layer beside the lens: a product of its own, its material
// carrying the density and, in its description, the permittivity.
void addLayer(const Handle(TDocStd_Document)& document, const lens::SolidBody& layer, double shift) {
  const NamedSolid solid = revolvedSolid(closedUp(layer.profile), shift);
  const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
  const TDF_Label label = shapes->AddShape(solid.solid, Standard_False);
  setName(label, layer.name);
  std::ostringstream description;
  description.precision(17);
  description << "relative permittivity " << layer.permittivity;
  XCAFDoc_DocumentTool::MaterialTool(document->Main())
      ->SetMaterial(label, ascii(layer.material), ascii(description.str()), layer.density.value_or(0.0),
                    ascii("density"), ascii("POSITIVE_RATIO_MEASURE"));
}

// The document of the part: the solid named, its faces named, its material.
Handle(TDocStd_Document) partDocument(const NamedSolid& solid, const lens::SolidRequest& request) {
  Handle(TDocStd_Document) document;
  XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
  const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
  const TDF_Label part = shapes->AddShape(solid.solid, Standard_False);
  setName(part, request.name);
  for (const auto& [name, face] : solid.faces) {
    const TDF_Label label = shapes->AddSubShape(part, face);
    if (!label.IsNull()) setName(label, name);
  }
  if (!request.material.empty() || request.density) {
    XCAFDoc_DocumentTool::MaterialTool(document->Main())
        ->SetMaterial(part, ascii(request.material), ascii(""), request.density.value_or(0.0), ascii("density"),
                      ascii("POSITIVE_RATIO_MEASURE"));
  }
  for (const lens::SolidBody& layer : request.layers) addLayer(document, layer, request.axialShift);
  return document;
}

std::string stepBytes(const Handle(TDocStd_Document)& document, const std::string& unit) {
  // The translator's statistics would land in the summary on standard output.
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
  STEPCAFControl_Controller::Init();
  Interface_Static::SetCVal("write.step.schema", "AP214IS");
  // The same unit in memory and in the file: the numbers are written unscaled.
  Interface_Static::SetCVal("write.step.unit", unitName(unit));
  Interface_Static::SetCVal("xstep.cascade.unit", unitName(unit));
  Interface_Static::SetIVal("write.stepcaf.subshapes.name", 1);
  STEPCAFControl_Writer writer;
  writer.SetNameMode(Standard_True);
  writer.SetMaterialMode(Standard_True);
  if (!writer.Transfer(document, STEPControl_ManifoldSolidBrep)) {
    throw Standard_Failure("the solid cannot be translated to STEP");
  }
  STEPControl_Writer& step = writer.ChangeWriter();
  StepData_StepWriter out(step.Model());
  out.SendModel(Handle(StepData_Protocol)::DownCast(step.WS()->Protocol()));
  std::ostringstream bytes;
  if (!out.Print(bytes)) throw Standard_Failure("the STEP model cannot be written out");
  return bytes.str();
}

}  // namespace

StepFile stepSolid(const lens::SolidRequest& request) {
  const lens::FineProfile& profile = request.profile;
  if (profile.feedFace.size() < 2 || profile.radiationFace.size() < 2) return {"", "the lens has no faces to revolve"};
  try {
    const NamedSolid solid = revolvedSolid(closedUp(profile), request.axialShift);
    return {stepBytes(partDocument(solid, request), request.unit), ""};
  } catch (const Standard_Failure& failure) {
    return {"", std::string("the STEP solid cannot be built: ") + failure.GetMessageString()};
  }
}

}  // namespace step
