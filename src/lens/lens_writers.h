// Writers of a design: each streams the design as the bytes of one file
// format, without touching files (the command's output files take them), and
// holds no more of the file in memory than a buffer. The string forms are the
// same bytes, for tests and small designs.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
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
  uint64_t facetCount() const { return triangleCount(plan_); }
  // The file's size: an 80-byte title, the facet count, 50 bytes a facet.
  uint64_t bytes() const { return 84 + 50 * facetCount(); }
  // Throws std::length_error beyond the 2^32 - 1 facets the format can count.
  void write(std::ostream& out) const;

 private:
  MeshPlan plan_;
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
// and the aperture diameter, and a scale bar of a round length (group of class
// "scale"). Values and the scale are labelled with `unit` (the design's length
// unit; empty when none was given, which the scale then says).
void writeSvgSection(std::ostream& out, const Design& design, int64_t rayStep, const std::string& unit);
std::string svgSection(const Design& design, int64_t rayStep, const std::string& unit);

}  // namespace lens
