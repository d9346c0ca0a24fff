// The lens's half-section as a DXF drawing for turning or milling, x along
// the axis, y the radius. Bytes out; the command writes the file.
//
// A DXF of release 2000 (AC1015, the first to define $INSUNITS): the header
// names the unit ($INSUNITS 1 in, 4 mm, 5 cm, 6 m, and $MEASUREMENT), then
// the classes (none), the tables every reader expects (viewport, linetypes
// ByBlock, ByLayer, Continuous and CENTER, layers, text and dimension style,
// application ACAD, block records), the model and paper space blocks, the
// entities and the root dictionary; every object has its handle and owner.
//
// The entities: on layer CONTOUR the finishing contour, the part's outline
// without the axis, as an open chain from the axis up the feed-side face,
// across the rim band (a LINE, left out when the rim has no thickness; a
// cylinder band and a flange a LINE for each straight piece) and
// down the radiation-side face to the axis; each face a LINE (flat), an ARC
// (spherical, counter-clockwise as ARCs are) or a SPLINE (cubic, clamped,
// its Bézier spans joined with knots of multiplicity three). On layer AXIS
// (linetype CENTER) the centre line, a tenth of the largest radius beyond the
// part at each end. With a matching layer, on layer MATCHING its outline as
// a chain of LINEs: each layer body's half-section (from the axis to the
// axis), or the grooved face with its ridges and walls.
#pragma once

#include <string>
#include <vector>

#include "lens/face_curves.h"

namespace lens {

// Every z moved by `axialShift`; `unit` mm, cm, m, in (empty: mm); `rim` the
// part's straight pieces between the rims (a cylinder band, a flange), each a
// LINE, in place of the band straight across.
std::string dxfSection(const FaceCurve& feedFace, const FaceCurve& radiationFace, double axialShift,
                       const std::string& unit, const std::vector<std::vector<SectionPoint>>& matching = {},
                       const std::vector<RimPiece>& rim = {});

}  // namespace lens
