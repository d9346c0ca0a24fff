// The table of both faces' heights against the distance from the axis, for
// inspecting a made lens: every height from the exact trace of the faces
// (lens::faceHeightsAt), not from the design's samples. Numbers in, text out.
#pragma once

#include <cstdint>
#include <string>

#include "lens/dimensions.h"

namespace drawing {

// Rows the table may have: each row traces both faces anew.
inline constexpr int64_t MAX_PROFILE_ROWS = 100000;

// The rows of a table at `step` out to the widest rim: 0, step, 2 step, ...,
// and each face's rim radius; 0 when `step` is not a positive number or gives
// more than MAX_PROFILE_ROWS.
int64_t profileRows(const lens::LensRequest& request, double step);

// CSV: a header line "r,feed_face_z,radiation_face_z", then one row per
// radius in increasing order; a face's cell is empty beyond its rim. Each z
// plus `shift` (the files' axial origin); numbers in the fewest digits that
// read back to the same double; lines end with a line feed.
std::string profileTable(const lens::LensRequest& request, double step, double shift);

}  // namespace drawing
