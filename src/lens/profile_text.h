// A fine profile with the unit and axial shift of its solid as text, to hand
// it to the STEP helper program and read it back there: every number in the
// fewest digits that read back to the same double.
#pragma once

#include <optional>
#include <string>

#include "lens/dimensions.h"

namespace lens {

struct SolidRequest {
  FineProfile profile;
  double axialShift = 0.0;
  std::string unit;      // mm, cm, m, in
  std::string name;      // the product's name
  std::string material;  // the material's name; empty: none
  std::optional<double> density;  // g/cm^3
};

// "unit shift", "name TEXT", "material TEXT" and "density NUMBER" (or "-"),
// then each face as a count line and one "z r" line a point, then, for a part
// with rim pieces, "rim N" and one "z r rim|flange" line a piece. The texts hold
// no line feed (labels are printable text).
std::string solidRequestText(const SolidRequest& request);

// The request back, or nothing when the text is not one.
std::optional<SolidRequest> readSolidRequest(const std::string& text);

}  // namespace lens
