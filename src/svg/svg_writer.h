// Writes a page of lines and labels as an SVG document: the page in inches
// with a viewBox in plotter units, pens 1 to 9 in distinct colours (pen 1
// black; higher pens repeat them), labels as text in a monospaced font scaled
// to the plotter's character cell.
#pragma once

#include <string>
#include <string_view>

#include "svg/page.h"

namespace svg {

// `title` names the page (usually the plot file); it is escaped like labels.
std::string writeSvg(const Page& page, std::string_view title);

// The pen colour as "#rrggbb".
std::string penColour(int pen);

// Text made safe for XML character data and attributes: markup characters as
// entities, control characters dropped, bytes that are not UTF-8 read as Latin-1.
std::string escapeXml(std::string_view text);

}  // namespace svg
