// The lens as a mesh of facets, planned from its exact faces: rings of the
// meridian profile turned about the z axis in equal steps. The STL and 3MF
// writers share the plan, so both files hold the same solid.
//
// Chordal tolerance t (the design's unit): the meridian keeps the fewest
// points of a fine re-synthesis whose chords stay within t/2 of the exact
// faces, and the steps around the axis cost at most t/2 at the largest radius
// R, R (1 - cos(pi/K)) <= t/2; every facet lies within t of the lens, every
// vertex on it. A count of segments given instead is taken as given (the
// profile keeps its t/2). Numbers in, values out: nothing here opens a file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lens/dimensions.h"

namespace lens {

struct MeshPlan {
  // The closed meridian profile, clockwise with z to the right and r up: up
  // the feed-side face from the axis, along the rim's pieces, down the
  // radiation-side face to the axis; the solid lies to the right of travel.
  std::vector<SectionPoint> loop;
  int32_t segments = 0;  // facets around the axis
};

// Empty (no loop) when the profile is.
MeshPlan meshPlan(const FineProfile& profile, double tolerance, std::optional<int32_t> segments);

// The fewest steps around a circle of `radius` (at least 3) whose chords lie
// within `sagitta` of it: radius (1 - cos(pi/K)) <= sagitta.
int32_t segmentsFor(double radius, double sagitta);

// Triangles of the plan: two a band between rings, one a band touching the
// axis, none along the axis.
uint64_t triangleCount(const MeshPlan& plan);

// Where the mesh sits in its file: every z moved by `shift` (the design's
// unit), then every coordinate multiplied by `factor` (the file's unit per
// the design's, times any scale).
struct MeshPlacement {
  double shift = 0.0;
  double factor = 1.0;
};

// The mesh with shared vertices: one vertex for a profile point on the axis,
// `segments` for any other; triangles counter-clockwise seen from outside.
struct IndexedMesh {
  std::vector<std::array<double, 3>> vertices;
  std::vector<std::array<uint32_t, 3>> triangles;
};
IndexedMesh indexedMesh(const MeshPlan& plan, const MeshPlacement& placement);

// A part to write as a 3MF file: its mesh in millimetres, its name and
// material (may be empty). The text form hands it to the 3MF helper program:
// a "name" and a "material" line, "segments shift factor", the point count,
// then one "z r" line a point; numbers in their shortest round-trip digits.
struct PartMesh {
  MeshPlan plan;
  MeshPlacement placement;
  std::string name, material;
};
std::string partMeshText(const PartMesh& part);
std::optional<PartMesh> readPartMesh(const std::string& text);
// Several parts for one file (the lens, then its matching layers): their
// texts one after the other.
std::string partMeshesText(const std::vector<PartMesh>& parts);
std::optional<std::vector<PartMesh>> readPartMeshes(const std::string& text);

}  // namespace lens
