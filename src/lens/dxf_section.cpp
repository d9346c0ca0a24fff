#include "lens/dxf_section.h"

#include <algorithm>
#include <charconv>

namespace lens {
namespace {

int insunits(const std::string& unit) {
  if (unit == "in") return 1;
  if (unit == "cm") return 5;
  if (unit == "m") return 6;
  return 4;  // mm
}

// A group: its code on one line, its value on the next.
void group(std::string& out, int code, const std::string& value) {
  out += std::to_string(code);
  out += '\n';
  out += value;
  out += '\n';
}

// Shortest round-trip digits: the drawing holds the profile's doubles.
void group(std::string& out, int code, double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0);
  group(out, code, std::string(buffer, result.ptr));
}

void point(std::string& out, double x, double y) {
  group(out, 10, x);
  group(out, 20, y);
  group(out, 30, 0.0);
}

}  // namespace

std::string dxfSection(const std::vector<SectionPoint>& outline, double axialShift, const std::string& unit) {
  double minZ = 0.0, maxZ = 0.0, maxR = 0.0;
  if (!outline.empty()) minZ = maxZ = outline.front().z + axialShift;
  for (const SectionPoint& p : outline) {
    minZ = std::min(minZ, p.z + axialShift);
    maxZ = std::max(maxZ, p.z + axialShift);
    maxR = std::max(maxR, p.r);
  }
  std::string out;
  out.reserve(outline.size() * 60 + 1024);
  group(out, 0, "SECTION");
  group(out, 2, "HEADER");
  group(out, 9, "$ACADVER");
  group(out, 1, "AC1009");
  group(out, 9, "$INSUNITS");
  group(out, 70, std::to_string(insunits(unit)));
  group(out, 9, "$MEASUREMENT");
  group(out, 70, unit == "in" ? "0" : "1");
  group(out, 9, "$EXTMIN");
  point(out, minZ, 0.0);
  group(out, 9, "$EXTMAX");
  point(out, maxZ, maxR);
  group(out, 0, "ENDSEC");
  group(out, 0, "SECTION");
  group(out, 2, "ENTITIES");
  group(out, 0, "POLYLINE");
  group(out, 8, "LENS");
  group(out, 66, "1");
  group(out, 70, "1");  // closed
  point(out, 0.0, 0.0);
  for (const SectionPoint& p : outline) {
    group(out, 0, "VERTEX");
    group(out, 8, "LENS");
    point(out, p.z + axialShift, p.r);
  }
  group(out, 0, "SEQEND");
  group(out, 8, "LENS");
  group(out, 0, "ENDSEC");
  group(out, 0, "EOF");
  return out;
}

}  // namespace lens
