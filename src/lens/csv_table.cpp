#include <charconv>
#include <numbers>

#include "lens/lens_writers.h"

namespace lens {
namespace {

// Shortest round-trip form of a double.
void appendNumber(std::string& out, double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace

std::string csvTable(const Design& design) {
  std::string out = "z1,r1,z2,r2,path_length,feed_angle_deg\n";
  out.reserve(out.size() + design.samples.size() * 120);
  for (const Sample& s : design.samples) {
    const double row[] = {s.z1, s.r1, s.z2, s.r2, s.pathLength,
                          s.feedAngle * (180.0 / std::numbers::pi)};
    for (std::size_t k = 0; k < std::size(row); ++k) {
      if (k > 0) out += ',';
      appendNumber(out, row[k]);
    }
    out += '\n';
  }
  return out;
}

}  // namespace lens
