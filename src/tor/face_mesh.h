// Meshing of one lens face into the tor mesh: a chain of nodes from the axis
// to the face's rim, with rectangular matching grooves cut into it.
#pragma once

#include <cstdint>

#include "dialogue_design/lens_profile.h"
#include "tor/tor_mesh.h"

namespace tor {

// Which way is outward for a face: towards the feed (-z) on the feed side,
// away from the lens (+z) on the radiation side.
enum class FaceSide { Feed, Radiation };

// The matching grooves of one face. Depth and offsets are in file units.
struct GrooveSet {
  float d = 0.0f;  // groove depth
  int32_t n = 0;   // groove periods from the axis to the rim
  float g = 1.0f;  // +1 outward, 0 balanced, -1 inward; any value is taken
  float o = 0.0f;  // offset of the outer level from the face
  float q = 0.0f;  // offset of the inner level from the face
};

// A groove set with its two level offsets derived for the given face.
GrooveSet makeGrooveSet(FaceSide side, float d, int32_t n, float g);

// A flat face (its first sample stands for its level) as straight runs joined
// by linear segments. z and r hold samples 1..N in design units; S scales them
// to file units. Returns the number of the last node added.
int32_t MeshFlatFace(TorMesh& mesh, const dialogue_design::Samples& z, const dialogue_design::Samples& r, int32_t N,
                     float S, const GrooveSet& grooves);

// A curved face resampled through the spline of z over r at 6n equal radial
// steps, as cubic segments of four nodes, with linear segments for the groove
// walls. Returns the number of the last node added.
int32_t MeshCurvedFace(TorMesh& mesh, const dialogue_design::Samples& z, const dialogue_design::Samples& r,
                       int32_t N, float S, const GrooveSet& grooves);

}  // namespace tor
