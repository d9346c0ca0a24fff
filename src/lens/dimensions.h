// The lens's dimensions both ways: from the dimensions an engineer asks for
// (the rim ray's length or the thickness on the axis; the given face's radius
// or the aperture diameter) to the request the synthesis takes, and from a
// design back to its figures (aperture, focal distance, thicknesses, incidence
// angles, volume). Numbers in, values out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lens/lens_synthesis.h"

namespace lens {

// The thickness asked for: the rim ray's length inside the lens (the ray
// through the rim of the given face), or the lens's thickness on the axis.
enum class ThicknessGoal { RimRay, Centre };
// The width asked for: the given face's rim radius, or the aperture diameter
// (twice the radiation-side face's rim radius).
enum class WidthGoal { Radius, ApertureDiameter };

struct DimensionGoals {
  LensRequest shape;  // side, surface, epsilon, edgeDistance, center; radius and edgeThickness are solved
  ThicknessGoal thicknessGoal = ThicknessGoal::RimRay;
  double thickness = 0.0;
  WidthGoal widthGoal = WidthGoal::Radius;
  double width = 0.0;
};

// The request meeting the goals (its edgeThickness the path parameter T of
// P = F + n*T, its radius the given face's), or the reason there is none.
struct SolvedRequest {
  LensRequest request;
  std::string problem;  // empty when solved
  bool solved() const { return problem.empty(); }
};

// Rim ray length and aperture radius are met to 1e-12 of the radius; the
// centre thickness exactly, by the closed form (n - 1) t0 + D = P.
SolvedRequest solveDimensions(const DimensionGoals& goals);

// The figures of a complete design, from a fine re-synthesis of its faces.
struct Dimensions {
  double apertureDiameter = 0.0;  // 2 r2 at the rim
  double focalDistance = 0.0;     // feed to the feed-side vertex on the axis
  double fNumber = 0.0;           // focal distance over aperture diameter
  double centreThickness = 0.0;
  double edgeThickness = 0.0;     // the rim ray's length inside the lens
  double feedFaceIncidence = 0.0;       // largest angle of incidence from the feed, radians
  double radiationFaceIncidence = 0.0;  // largest angle of incidence inside the lens, radians
  double volume = 0.0;            // in the design's unit cubed
  // What a caliper checks on the part (a meniscus is wider than its aperture):
  double outsideDiameter = 0.0;     // twice the largest distance of either face from the axis
  double overallLength = 0.0;       // nearest to farthest point of the part along the axis
  double axialEdgeThickness = 0.0;  // radiation-side rim minus feed-side rim, along the axis
  double feedRimDiameter = 0.0;     // 2 r1 at the rim
};

Dimensions dimensionsOf(const Design& design);

// Grams of a volume in (unit)^3 of a material of `density` g/cm^3, with
// `centimetresPerUnit` centimetres in one unit.
double massGrams(double volume, double centimetresPerUnit, double density);

// The axial positions z of both faces at a distance r from the axis, from the
// exact trace: the given face's at r itself, the other face's where the trace
// through some radius of the given face meets r (found to 1e-15 of the rim).
// Nothing for a face that does not reach r.
struct FaceHeights {
  std::optional<double> feedFace, radiationFace;
};
FaceHeights faceHeightsAt(const LensRequest& request, double r);

// The rim radii of both faces (r1 and r2 of the rim trace), or nothing when
// the rim has no trace.
struct RimRadii {
  double feedFace = 0.0, radiationFace = 0.0;
};
std::optional<RimRadii> rimRadiiOf(const LensRequest& request);

// What the workshop may get wrong, at a wavelength (in the design's unit).
//
// Surface: Ruze's law for a lens face in air, a face error delta giving a
// path error (n - 1) delta: exp(-(2 pi (n - 1) delta / lambda)^2) of the gain
// is lost, and the rms delta costing `lossDb` is returned. delta is the rms
// of the error of the thickness along the rays, which is one face's error
// when the other face is perfect.
double ruzeDeviation(double n, double wavelength, double lossDb);

// Permittivity: the made lens keeps its shape, and its paraxial focus moves
// with the index. The vertex curvatures of both faces (z = z0 + c r^2 / 2,
// c > 0 bending away from the feed) and the centre thickness describe it.
struct VertexShape {
  double feedCurvature = 0.0, radiationCurvature = 0.0, centreThickness = 0.0;
};
VertexShape vertexShapeOf(const LensRequest& request);
// The distance in front of the feed-side vertex from which a paraxial ray
// leaves the lens of index n parallel to the axis (infinite for a lens of no
// power; negative for a virtual point).
double paraxialFocus(const VertexShape& shape, double n);

inline constexpr double TOLERATED_GAIN_LOSS_DB = 0.1;
inline constexpr double TOLERATED_FOCUS_SHIFT_WAVELENGTHS = 0.1;

struct Tolerances {
  double wavelength = 0.0;
  double surfaceRms = 0.0;    // ruzeDeviation at TOLERATED_GAIN_LOSS_DB
  double permittivity = 0.0;  // |d epsilon| moving the paraxial focus by a tenth of a wavelength
};
// Nothing when the faces cannot be traced near the axis.
std::optional<Tolerances> tolerancesOf(const LensRequest& request, double wavelength);

// A point of the meridian section: z along the axis, r from it.
struct SectionPoint {
  double z = 0.0, r = 0.0;
};

// What a straight piece of the part's outline between the two faces' rims is:
// the rim band, or the flange the part is held by.
enum class Piece { Rim, Flange };
// A straight piece of the outline, from the end of the one before (the first
// from the feed-side face's rim) to `to`.
struct RimPiece {
  SectionPoint to;
  Piece piece = Piece::Rim;
};

// The part's meridian outline, the one thing every solid and drawing is made
// from: both faces from the axis to the rim, sampled so densely that the
// polyline through them stays within `tolerance` of each face (the cubic
// through them far closer), and the straight pieces from the feed-side rim to
// the radiation-side rim (none: one band straight from rim to rim, along the
// rim ray; see lens/part_outline.h). Empty faces when a re-synthesis fails.
struct FineProfile {
  std::vector<SectionPoint> feedFace, radiationFace;
  std::vector<RimPiece> rim;
};
FineProfile fineProfile(const LensRequest& request, double tolerance);

// The closed half-section outline: up the feed-side face from the axis, along
// the rim's pieces (or straight across the rim band), down the radiation-side face to the axis; the axis closes it.
// Repeated points (a rim or centre of no thickness) appear once.
std::vector<SectionPoint> sectionOutline(const FineProfile& profile);

}  // namespace lens
