/*
 * Checks a requested rim shape against the lens and turns it into the straight meridian pieces
 * leading from the feed-side rim f to the radiation-side rim g. partRimOf takes f and g from a
 * design's last sample and vets a cylinder against the faces. partRim vets the rest and lays out
 * the pieces in order: cylinder corner, flange, cylinder corner, g. The added volume revolves f
 * plus those pieces, closed back along the straight band from g to f.
 */
#include "lens/part_outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

namespace lens {
namespace {

// Adds a piece unless it has no length.
void addPiece(std::vector<RimPiece>& pieces, const SectionPoint& from, SectionPoint to, Piece piece) {
  // Length is judged by exact equality from the previous piece's end, or from f for the first, so
  // a flange flush with the rim adds no empty piece.
  const SectionPoint& last = pieces.empty() ? from : pieces.back().to;
  if (last.z == to.z && last.r == to.r) return;
  pieces.push_back({to, piece});
}

// The band's radius at an axial position within its span: on the straight
// band along the rim ray, or the cylinder's.
double bandRadius(const SectionPoint& f, const SectionPoint& g, RimBand band, double z) {
  // Along the ray band the radius is interpolated between the rims. A band with both rims at one z
  // has no single radius, so R is used.
  if (band == RimBand::Cylinder || g.z == f.z) return std::max(f.r, g.r);
  return f.r + (g.r - f.r) * (z - f.z) / (g.z - f.z);
}

PartRim refused(const char* option, std::string problem) {
  PartRim rim;
  rim.option = option;
  rim.problem = std::move(problem);
  return rim;
}

// The flange's problem with the lens, or empty.
std::string flangeProblem(const Flange& flange, const SectionPoint& f, const SectionPoint& g, double radius) {
  // Example: an outside radius of 50 allows a width up to 500. The negated tests also refuse NaN.
  if (!(flange.width > 0.0) || flange.width > MAX_FLANGE_WIDTH_RADII * radius) {
    return fmt::format("a width above 0 and at most {:g} times the lens's outside radius ({:.6g}) is expected, "
                       "got {:.6g}", MAX_FLANGE_WIDTH_RADII, MAX_FLANGE_WIDTH_RADII * radius, flange.width);
  }
  if (!(flange.thickness > 0.0)) return fmt::format("a thickness above 0 is expected, got {:.6g}", flange.thickness);
  const double face = flange.position.value_or(f.z);
  if (!(face >= f.z && face + flange.thickness <= g.z)) {
    return fmt::format("a ring within the rim's axial span from {:.6g} to {:.6g} (from the feed) is expected, "
                       "got {:.6g} to {:.6g}", f.z, g.z, face, face + flange.thickness);
  }
  return "";
}

}  // namespace

double revolvedPolygonVolume(const std::vector<SectionPoint>& polygon) {
  double sum = 0.0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const SectionPoint& a = polygon[i];
    const SectionPoint& b = polygon[(i + 1) % polygon.size()];
    sum += (b.z - a.z) * (a.r * a.r + a.r * b.r + b.r * b.r);
  }
  return std::fabs(sum) * std::numbers::pi / 3.0;
}

PartRim partRim(const SectionPoint& f, const SectionPoint& g, const RimShape& shape) {
  const double radius = std::max(f.r, g.r);
  if (shape.band == RimBand::Cylinder && g.z < f.z) {
    return refused("--rim", fmt::format("a band along the rim ray is expected for this lens (its radiation-side rim, "
                                        "at {:.6g} from the feed, lies nearer than its feed-side rim, at {:.6g}), "
                                        "got 'cylinder'", g.z, f.z));
  }
  if (shape.flange) {
    const std::string problem = flangeProblem(*shape.flange, f, g, radius);
    if (!problem.empty()) return refused("--flange", problem);
  }
  PartRim rim;
  rim.outsideRadius = radius;
  if (shape.lensOnly()) return rim;
  auto& pieces = rim.pieces;
  const auto add = [&](SectionPoint to, Piece piece) { addPiece(pieces, f, to, piece); };
  const bool cylinder = shape.band == RimBand::Cylinder;
  if (cylinder) add({f.z, radius}, Piece::Rim);
  if (shape.flange) {
    const Flange& flange = *shape.flange;
    const double face = flange.position.value_or(f.z), back = face + flange.thickness;
    const double outside = radius + flange.width;
    // Example ray band f = (0, 40), g = (10, 50), flange 5 by 2 with no position: (0, 40) equals f
    // and is dropped, then come (0, 55), (2, 55), (2, 42) on the band, and g.
    add({face, bandRadius(f, g, shape.band, face)}, Piece::Rim);
    add({face, outside}, Piece::Flange);
    add({back, outside}, Piece::Flange);
    add({back, bandRadius(f, g, shape.band, back)}, Piece::Flange);
    rim.outsideRadius = outside;
    rim.flangeFace = face;
  }
  if (cylinder) add({g.z, radius}, Piece::Rim);
  add(g, Piece::Rim);
  // The part beyond the lens: between these pieces and the straight band.
  std::vector<SectionPoint> added{f};
  for (const RimPiece& piece : pieces) added.push_back(piece.to);
  rim.addedVolume = revolvedPolygonVolume(added);
  return rim;
}

PartRim partRimOf(const Design& design, const RimShape& shape) {
  // Needs at least one sample; the last holds both rims.
  const Sample& rim = design.samples.back();
  const SectionPoint f{rim.z1, rim.r1}, g{rim.z2, rim.r2};
  if (shape.band == RimBand::Cylinder) {
    // The annulus in the plane of the smaller rim must stay clear of the other face.
    for (const Sample& s : design.samples) {
      // With a smaller feed-side rim, the annulus lies in the plane z1 from r1 outward. A
      // radiation-face point beyond r1 and nearer the feed than z1 would be cut by it. The second
      // test mirrors this for a smaller radiation-side rim.
      if ((f.r < g.r && s.r2 > f.r && s.z2 < f.z) || (g.r < f.r && s.r1 > g.r && s.z1 > g.z)) {
        return refused("--rim", "a band along the rim ray is expected for this lens (a flat annulus from the "
                                "smaller rim out to the cylinder would cut the other face), got 'cylinder'");
      }
    }
  }
  return partRim(f, g, shape);
}

FineProfile withRim(FineProfile profile, const PartRim& rim) {
  // The pieces are copied whether or not the rim was made; a refused rim has none.
  profile.rim = rim.pieces;
  return profile;
}

}  // namespace lens
