// The part around the lens: how its rim band runs and the flange it is held
// by, as straight pieces of the meridian outline between the two faces' rims
// (lens/dimensions.h, FineProfile::rim). Every solid and drawing takes the
// outline with these pieces, so all of them show the same part. Numbers in,
// values out.
//
// Coordinates as in the synthesis: z along the axis from the feed, r from it.
// f = (z1, r1) is the feed-side face's rim, g = (z2, r2) the radiation-side
// face's, R = max(r1, r2) the lens's outside radius.
//
// Rim band along the rim ray (the default): one straight piece f -> g.
// Rim band as a cylinder: the cylinder r = R from z1 to z2, the face with the
// smaller rim extended to it by a flat annulus in its rim's plane:
//   f -> (z1, R) -> (z2, R) -> g, pieces of no length left out.
// It needs z2 >= z1 (the radiation-side rim no nearer the feed).
//
// Flange WIDTH,THICKNESS[,POSITION]: the ring R <= r <= R + WIDTH,
// zf <= z <= zf + THICKNESS, where zf (the mounting face, the flange's
// feed-side face) is POSITION from the feed, or z1 without one (flush with
// the feed-side rim). The ring joins the band over its whole thickness: it
// must lie within the band's axial span z1 <= zf, zf + THICKNESS <= z2, and
// it fills in from R to the band where the band runs along the rim ray.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lens/dimensions.h"

namespace lens {

enum class RimBand { Ray, Cylinder };

struct Flange {
  double width = 0.0, thickness = 0.0;  // radial, axial; in the design's unit
  std::optional<double> position;       // the mounting face's distance from the feed; none: z1
};

struct RimShape {
  RimBand band = RimBand::Ray;
  std::optional<Flange> flange;
  // The lens alone: a band along the rim ray and no flange.
  bool lensOnly() const { return band == RimBand::Ray && !flange; }
};

// A flange at most this many times the lens's outside radius wide.
inline constexpr double MAX_FLANGE_WIDTH_RADII = 10.0;

// The rim of the part, or why the shape asked for cannot be made: `option`
// names what is at fault ("--rim", "--flange") and `problem` says what is
// expected.
struct PartRim {
  std::vector<RimPiece> pieces;      // f to g; empty for the lens alone
  double addedVolume = 0.0;          // the part beyond the lens, in the unit cubed
  double outsideRadius = 0.0;        // the part's largest radius
  std::optional<double> flangeFace;  // z of the mounting face: the feed's distance from it
  std::string option, problem;
  bool made() const { return problem.empty(); }
};

PartRim partRim(const SectionPoint& feedRim, const SectionPoint& radiationRim, const RimShape& shape);

// The rim of a complete design's part: the rims from its last sample; a
// cylinder refused where its annulus would cut the other face.
PartRim partRimOf(const Design& design, const RimShape& shape);

// Volume of revolution about the axis of a closed polygon in the meridian
// (Pappus, as the sum of its edges' frustums), whatever its orientation.
double revolvedPolygonVolume(const std::vector<SectionPoint>& polygon);

// The profile with the part's rim pieces.
FineProfile withRim(FineProfile profile, const PartRim& rim);

}  // namespace lens
