// The workshop drawing: the lens on an A4 or A3 landscape sheet at a stated
// scale, its upper half sectioned and hatched, the lower half in view, the
// centre line, the exact faces, the dimensions a caliper checks with their
// dimension lines, the tolerances as notes and a title block. SVG whose
// width, height, view box and text sizes are in millimetres of paper.
// Values in, text out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lens/dimensions.h"
#include "lens/part_outline.h"

namespace drawing {

struct SheetSize {
  std::string name;  // "A4", "A3"
  double widthMm = 0.0, heightMm = 0.0;  // landscape
};
// The sheet of that name, or nothing.
std::optional<SheetSize> sheetNamed(std::string_view name);

// drawn:actual, as "2:1" (twice the size) or "1:5".
struct Scale {
  double drawn = 1.0, actual = 1.0;
  double factor() const { return drawn / actual; }
};
std::string scaleText(const Scale& scale);
// "A:B" with positive numbers, blanks around each allowed; else nothing.
std::optional<Scale> readScale(std::string_view text);

// The title block's texts, as they are to be printed (empty: not given).
struct TitleBlock {
  std::string name, project, material, epsilon, density, mass, unit, date, program;
};

// A flange drawn and dimensioned: its shape, and its mounting face's
// distance from the feed (the datum the feed is set from).
struct DrawnFlange {
  lens::Flange shape;
  double mountingFace = 0.0;
};

struct DrawingContent {
  lens::FineProfile profile;       // the exact faces and the rim's pieces, feed at z = 0
  lens::Dimensions dimensions;     // the outside diameter the part's
  std::optional<DrawnFlange> flange;
  std::optional<lens::Tolerances> tolerances;  // with a frequency
  double frequencyGHz = 0.0;
  double tolerance = 0.0;          // the faces' chordal tolerance, in the design's unit
  double millimetresPerUnit = 1.0;
  int decimals = 3;                // of every length printed
  TitleBlock title;
  SheetSize sheet;
};

// The largest standard scale (1, 2 or 5 times a power of ten, up or down) at
// which the part and its dimensions fit the sheet's drawing area.
Scale fittingScale(const DrawingContent& content);
// Whether the part and its dimensions fit the drawing area at that scale.
bool fits(const DrawingContent& content, const Scale& scale);

// The sheet as an SVG document.
std::string drawingSvg(const DrawingContent& content, const Scale& scale);

}  // namespace drawing
