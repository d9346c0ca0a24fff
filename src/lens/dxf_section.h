// The lens's half-section as a DXF drawing for turning or milling: one closed
// polyline (feed-side face from the axis, rim band, radiation-side face back
// to the axis, the axis closing it), x along the axis, y the radius. Bytes
// out; the command writes the file.
#pragma once

#include <string>
#include <vector>

#include "lens/dimensions.h"

namespace lens {

// DXF (R12 entities, the header naming the unit: $INSUNITS 1 in, 4 mm, 5 cm,
// 6 m). Every z moved by `axialShift`.
std::string dxfSection(const std::vector<SectionPoint>& outline, double axialShift, const std::string& unit);

}  // namespace lens
