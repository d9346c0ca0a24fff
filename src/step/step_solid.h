// The part as an exact solid in a STEP file (AP214): each face a surface of
// revolution whose generatrix is a cubic B-spline through the fine profile's
// points, each straight piece of the rim (the band, a flange) a cone, a
// cylinder or a flat ring, one closed solid. The product
// carries the part's name, its material with the density, and the faces
// their names ("feed face", "radiation face", "rim", and "flange" for each
// face of a flange). Built with
// OpenCASCADE, only where the build finds it, into the helper program
// lensdesign-step: its shared libraries would slow every start of the main
// program, which runs the helper only for a STEP file.
#pragma once

#include <string>

#include "lens/profile_text.h"

namespace step {

struct StepFile {
  std::string bytes;    // the file; empty on failure
  std::string problem;  // why there is no file; empty on success
};

// Joins of the outline shorter than this (in the solid's unit) are closed up
// before the solid is built: OpenCASCADE takes points closer than its
// confusion distance, 1e-7, as one and can make no edge between them.
inline constexpr double SHORTEST_EDGE = 1e-7;

// The solid of revolution about the z axis of the request's profile, every z
// moved by its axial shift, lengths in its unit (mm, cm, m, in), the file
// saying so; a rim band or centre shorter than SHORTEST_EDGE is closed up.
StepFile stepSolid(const lens::SolidRequest& request);

}  // namespace step
