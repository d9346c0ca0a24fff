// A fine profile with the unit and axial shift of its solid as text, to hand
// it to the STEP helper program and read it back there: every number in the
// fewest digits that read back to the same double.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lens/dimensions.h"

namespace lens {

// A matching layer's body: its half-section, names, density (g/cm^3) and
// relative permittivity.
struct SolidBody {
  FineProfile profile;
  std::string name, material;
  std::optional<double> density;
  double permittivity = 1.0;
};

struct SolidRequest {
  FineProfile profile;
  double axialShift = 0.0;
  std::string unit;      // mm, cm, m, in
  std::string name;      // the product's name
  std::string material;  // the material's name; empty: none
  std::optional<double> density;  // g/cm^3
  std::vector<SolidBody> layers;  // further solids beside the lens
};

// "unit shift", "name TEXT", "material TEXT" and "density NUMBER" (or "-"),
// then each face as a count line and one "z r" line a point, then, for a part
// with rim pieces, "rim N" and one "z r rim|flange" line a piece; then each
// layer as a line "layer", its "name", "material", "density" and
// "permittivity NUMBER" lines and its two sides as faces. The texts hold no
// line feed (labels are printable text).
std::string solidRequestText(const SolidRequest& request);

// The request back, or nothing when the text is not one.
std::optional<SolidRequest> readSolidRequest(const std::string& text);

}  // namespace lens
