// The lens's faces as the curves a drawing or a machine takes: a flat given
// face one straight line, a spherical given face one circular arc, a
// synthesised face a chain of cubic Bézier spans fitted to the exact face.
// Numbers in, curves out; nothing here reads or writes files.
//
// Coordinates as in the synthesis: z along the axis from the feed, r from the
// axis, lengths in the design's unit. Each curve runs from the axis to the rim.
//
// The synthesised face is fitted against lens::traceSample, the exact face at
// any radius of the given face: each span is the cubic through two exact
// points with the face's tangents there (the tangent from Snell's law in
// vector form, the given face's normal known in closed form) and handles a
// third of the chord long, which follows a smooth curve to the fourth power
// of the span. A span whose distance from the exact face, at seven points
// inside it, exceeds half the tolerance is halved; the half left over covers
// the error between those points. Knots at the cumulative chord lengths make
// the chain continuous in its first derivative, not only in its tangent.
#pragma once

#include <optional>
#include <vector>

#include "lens/dimensions.h"
#include "lens/lens_synthesis.h"

namespace lens {

enum class Face { Feed, Radiation };

struct FaceCurve {
  enum class Kind { Line, Arc, Bezier };
  Kind kind = Kind::Line;
  // Line: its two ends; Arc: its end on the axis, then its end at the rim;
  // Bezier: 3k + 1 control points of k spans from the axis (span i the points
  // 3i .. 3i + 3).
  std::vector<SectionPoint> points;
  std::vector<double> knots;  // Bezier: k + 1 break points, 0 first
  SectionPoint centre;        // Arc: on the axis
  double radius = 0.0;        // Arc
  bool empty() const { return points.empty(); }
};

// Tolerances below this fraction of the given face's radius are taken as it:
// the exact face points themselves hold about 1e-12 of it.
inline constexpr double FINEST_FIT = 1e-9;

// The face of a complete design's request within `tolerance` of the exact
// face; empty when a point of the face cannot be traced.
FaceCurve faceCurve(const LensRequest& request, Face face, double tolerance);

// A rim band shorter than `tolerance` closed up: the end of the synthesised
// face (of the radiation-side face in a profile) moved onto the other face's
// rim, so that the faces meet in one point and no band is drawn or built.
void closeUpRim(FaceCurve& feedFace, FaceCurve& radiationFace, double tolerance);
// A profile with rim pieces (a cylinder band, a flange) is left as it is.
void closeUpRim(FineProfile& profile, double tolerance);

// The face's point traced through radius s of the given face, with its unit
// normal pointing out of the lens (towards the feed on the feed-side face,
// away from it on the other); nothing where the trace fails.
struct FacePoint {
  SectionPoint point, outwardNormal;
};
std::optional<FacePoint> facePointAt(const LensRequest& request, Face face, double s);

}  // namespace lens
