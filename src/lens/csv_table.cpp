#include <charconv>
#include <numbers>
#include <ostream>
#include <sstream>

#include "lens/lens_writers.h"

namespace lens {
namespace {

// Shortest round-trip form of a double.
char* putNumber(char* at, char* end, double value) { return std::to_chars(at, end, value).ptr; }

}  // namespace

void writeCsvTable(std::ostream& out, const Design& design) {
  out << "z1,r1,z2,r2,path_length,feed_angle_deg\n";
  // A row is six numbers of at most 24 characters each, and their separators.
  char row[6 * 25 + 1];
  for (const Sample& s : design.samples) {
    const double values[] = {s.z1, s.r1, s.z2, s.r2, s.pathLength, s.feedAngle * (180.0 / std::numbers::pi)};
    char* at = row;
    for (std::size_t k = 0; k < std::size(values); ++k) {
      if (k > 0) *at++ = ',';
      at = putNumber(at, row + sizeof row, values[k]);
    }
    *at++ = '\n';
    out.write(row, at - row);
  }
}

std::string csvTable(const Design& design) {
  std::ostringstream out;
  writeCsvTable(out, design);
  return std::move(out).str();
}

}  // namespace lens
