// Writers of a design: each streams the design as the bytes of one file
// format, without touching files (the command's output files take them), and
// holds no more of the file in memory than a buffer. The string forms are the
// same bytes, for tests and small designs.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "lens/lens_synthesis.h"
#include "lens/solid_mesh.h"

namespace lens {

// CSV: a header line, then one row per sample: z1,r1,z2,r2,path_length,
// feed_angle_deg, each number in the fewest digits that read back to the same
// double. Lines end with a line feed.
void writeCsvTable(std::ostream& out, const Design& design);
std::string csvTable(const Design& design);

// Binary STL of a planned mesh (lens/solid_mesh.h): every facet with its
// outward unit normal, coordinates placed as `placement` says and rounded to
// single precision. `title` goes into the 80-byte header (cut to 80 bytes,
// padded with blanks); it says the file's unit, which the format cannot.
// The solid is planned first, so that its size is known before a byte is written.
class StlSolid {
 public:
  StlSolid(MeshPlan plan, MeshPlacement placement, std::string title);
  // A further closed body in the same file (a matching layer), meshed with
  // the lens's steps around the axis.
  void addBody(MeshPlan plan);
  uint64_t facetCount() const;
  // The file's size: an 80-byte title, the facet count, 50 bytes a facet.
  uint64_t bytes() const { return 84 + 50 * facetCount(); }
  // Throws std::length_error beyond the 2^32 - 1 facets the format can count.
  void write(std::ostream& out) const;

 private:
  std::vector<const MeshPlan*> plans() const;

  MeshPlan plan_;
  std::vector<MeshPlan> more_;
  MeshPlacement placement_;
  std::string title_;
  std::vector<double> cosine_, sine_;  // at each step around the axis
  std::vector<double> middleCosine_, middleSine_;  // half a step on
};
std::string stlSolid(const MeshPlan& plan, const MeshPlacement& placement, const std::string& title);

// Facets of that solid.
int64_t stlFacetCount(const std::string& stl);

// SVG: the meridian section of the lens (both halves), the feed, and every
// rayStep-th ray (samples 1, 1+rayStep, ... and the rim sample, mirrored) from
// the feed through both faces to a plane beyond the lens; dimension lines
// (each a group of class "dimension": two extension lines, the dimension line,
// two arrowheads, the value) for the focal distance (feed to the vertex of the
// feed-side face), the centre thickness, the edge thickness along the rim ray
// and the aperture diameter, and a group of class "scale": a bar of a round
// length, its length, and the drawing's scale. Values and the bar are labelled
// with `unit` (the design's length unit; empty when none was given, which the
// scale then says).
//
// The faces are drawn from the exact faces re-synthesised within the chordal
// `tolerance` (in the design's unit; 1e-4 of the aperture diameter when none
// is given), whatever the table's sampling; the rays pass through the table's
// samples. The drawing is in millimetres on paper (width and height in mm,
// one user unit a millimetre) at a standard scale (1:1, 2:1, 1:2, 1:5, ...)
// that keeps the lens and its rays within 110 mm and the whole drawing within
// A4 less its margins; text is 3.5 mm high whatever the unit. A design without
// a unit is drawn as if in millimetres, and its scale says how large a unit is drawn.
// The part's rim pieces (a cylinder band, a flange; lens/part_outline.h), when
// given, are drawn in the section between the faces' rims; the matching
// layer's outlines (class "matching", in both halves): a layer body's
// half-section from the axis to the axis filled, a grooved face a line.
using MatchingOutlines = std::vector<std::vector<SectionPoint>>;
void writeSvgSection(std::ostream& out, const Design& design, int64_t rayStep, const std::string& unit,
                     std::optional<double> tolerance = std::nullopt, const std::vector<RimPiece>& rim = {},
                     const MatchingOutlines& matching = {});
std::string svgSection(const Design& design, int64_t rayStep, const std::string& unit,
                       std::optional<double> tolerance = std::nullopt, const std::vector<RimPiece>& rim = {},
                       const MatchingOutlines& matching = {});

}  // namespace lens
