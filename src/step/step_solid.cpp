// STEP through OpenCASCADE: the half-section's outline in the xz plane
// (x = r), revolved once about the z axis, transferred as a manifold solid and
// written to memory, never to a file.
#include "step/step_solid.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <StepData_Protocol.hxx>
#include <StepData_StepModel.hxx>
#include <StepData_StepWriter.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <XSControl_WorkSession.hxx>
#include <gp.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pnt.hxx>

#include <numbers>
#include <sstream>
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

TopoDS_Shape revolvedSolid(const lens::FineProfile& profile, double shift) {
  const auto& feed = profile.feedFace;
  const auto& radiation = profile.radiationFace;
  const auto vertex = [shift](const SectionPoint& p) { return BRepBuilderAPI_MakeVertex(pointOf(p, shift)).Vertex(); };
  const TopoDS_Vertex feedAxis = vertex(feed.front()), feedRim = vertex(feed.back());
  const TopoDS_Vertex radiationRim = same(feed.back(), radiation.back()) ? feedRim : vertex(radiation.back());
  const TopoDS_Vertex radiationAxis = same(feed.front(), radiation.front()) ? feedAxis : vertex(radiation.front());

  BRepBuilderAPI_MakeWire wire;
  wire.Add(faceEdge(feed, false, shift, feedAxis, feedRim));
  if (!feedRim.IsSame(radiationRim)) wire.Add(BRepBuilderAPI_MakeEdge(feedRim, radiationRim).Edge());
  wire.Add(faceEdge(radiation, true, shift, radiationRim, radiationAxis));
  if (!radiationAxis.IsSame(feedAxis)) wire.Add(BRepBuilderAPI_MakeEdge(radiationAxis, feedAxis).Edge());
  if (!wire.IsDone()) throw Standard_Failure("the section's outline does not close");
  BRepBuilderAPI_MakeFace section(wire.Wire(), Standard_True);
  if (!section.IsDone()) throw Standard_Failure("the section's outline bounds no plane face");
  BRepPrimAPI_MakeRevol revolution(section.Face(), gp::OZ(), 2.0 * std::numbers::pi);
  if (!revolution.IsDone()) throw Standard_Failure("the section cannot be revolved");
  const TopoDS_Shape solid = revolution.Shape();
  if (!BRepCheck_Analyzer(solid).IsValid()) throw Standard_Failure("the revolved solid is not valid");
  return solid;
}

std::string stepBytes(const TopoDS_Shape& solid, const std::string& unit) {
  // The translator's statistics would land in the summary on standard output.
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
  STEPControl_Controller::Init();
  Interface_Static::SetCVal("write.step.schema", "AP214IS");
  // The same unit in memory and in the file: the numbers are written unscaled.
  Interface_Static::SetCVal("write.step.unit", unitName(unit));
  Interface_Static::SetCVal("xstep.cascade.unit", unitName(unit));
  STEPControl_Writer writer;
  if (writer.Transfer(solid, STEPControl_ManifoldSolidBrep) != IFSelect_RetDone) {
    throw Standard_Failure("the solid cannot be translated to STEP");
  }
  StepData_StepWriter out(writer.Model());
  out.SendModel(Handle(StepData_Protocol)::DownCast(writer.WS()->Protocol()));
  std::ostringstream bytes;
  if (!out.Print(bytes)) throw Standard_Failure("the STEP model cannot be written out");
  return bytes.str();
}

}  // namespace

StepFile stepSolid(const lens::FineProfile& profile, double axialShift, const std::string& unit) {
  if (profile.feedFace.size() < 2 || profile.radiationFace.size() < 2) return {"", "the lens has no faces to revolve"};
  try {
    return {stepBytes(revolvedSolid(profile, axialShift), unit), ""};
  } catch (const Standard_Failure& failure) {
    return {"", std::string("the STEP solid cannot be built: ") + failure.GetMessageString()};
  }
}

}  // namespace step
