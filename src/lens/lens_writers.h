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

namespace lens {

// CSV: a header line, then one row per sample: z1,r1,z2,r2,path_length,
// feed_angle_deg, each number in the fewest digits that read back to the same
// double. Lines end with a line feed.
void writeCsvTable(std::ostream& out, const Design& design);
std::string csvTable(const Design& design);

// Binary STL of the lens as a closed solid of revolution about the z axis:
// feed-side face, rim band, radiation-side face, each facet with its outward
// unit normal. `segments` facets around the axis (>= 3); every coordinate
// multiplied by `scale`. Each face's profile keeps only the samples needed to
// stay within the chord error of the segments around the axis,
// R (1 - cos(pi/segments)), R the largest radius.
// The solid is planned first, so that its size is known before a byte is written.
class StlSolid {
 public:
  StlSolid(const Design& design, int32_t segments, double scale);
  uint64_t facetCount() const;
  // The file's size: an 80-byte title, the facet count, 50 bytes a facet.
  uint64_t bytes() const { return 84 + 50 * facetCount(); }
  // Throws std::length_error beyond the 2^32 - 1 facets the format can count.
  void write(std::ostream& out) const;

  struct ProfilePoint {
    double z = 0.0, r = 0.0;
    bool operator==(const ProfilePoint&) const = default;
  };

 private:
  std::vector<ProfilePoint> loop_;  // the closed meridian profile
  std::vector<double> cosine_, sine_;
  double scale_ = 1.0;
};
std::string stlSolid(const Design& design, int32_t segments, double scale);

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
