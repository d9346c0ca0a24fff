// The lens as an exact solid in a STEP file (AP214): each face a surface of
// revolution whose generatrix is a cubic B-spline through the fine profile's
// points, the rim band a cone or cylinder, one closed solid. Built with
// OpenCASCADE, only where the build finds it, into the helper program
// lensdesign-step: its shared libraries would slow every start of the main
// program, which runs the helper only for a STEP file.
#pragma once

#include <string>

#include "lens/dimensions.h"

namespace step {

struct StepFile {
  std::string bytes;    // the file; empty on failure
  std::string problem;  // why there is no file; empty on success
};

// The solid of revolution about the z axis of the profile, every z moved by
// `axialShift`, lengths in `unit` (mm, cm, m, in), the file saying so.
StepFile stepSolid(const lens::FineProfile& profile, double axialShift, const std::string& unit);

}  // namespace step
