#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>
#include <vector>

#include "lens/lens_writers.h"

namespace lens {
namespace {

// Seven significant digits: far below what a drawing can show.
void appendNumber(std::string& out, double value) {
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
  out.append(buffer, result.ptr);
}

void putNumber(std::ostream& out, double value) {
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
  out.write(buffer, result.ptr - buffer);
}

// A drawing point: z to the right, r up (SVG's y runs down).
struct Point {
  double z = 0.0, r = 0.0;
};

void putPoint(std::ostream& out, Point p) {
  putNumber(out, p.z);
  out << ',';
  putNumber(out, -p.r);
}

void putRay(std::ostream& out, const std::array<Point, 4>& points, const std::string& style) {
  out << "  <polyline points=\"";
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) out << ' ';
    putPoint(out, points[i]);
  }
  out << "\" " << style << "/>\n";
}

// Samples whose rays are drawn: every step-th from the axis, and the rim.
std::vector<std::size_t> drawnRays(std::size_t samples, int64_t step) {
  std::vector<std::size_t> rays;
  const auto stride = static_cast<std::size_t>(std::max<int64_t>(step, 1));
  for (std::size_t i = 0; i < samples; i += stride) rays.push_back(i);
  if (samples > 0 && rays.back() != samples - 1) rays.push_back(samples - 1);
  return rays;
}

}  // namespace

void writeSvgSection(std::ostream& out, const Design& design, int64_t rayStep) {
  const auto& samples = design.samples;
  double zLow = 0.0, zHigh = 0.0, rHigh = 0.0;
  for (const Sample& s : samples) {
    zLow = std::min({zLow, s.z1, s.z2});
    zHigh = std::max({zHigh, s.z1, s.z2});
    rHigh = std::max({rHigh, s.r1, s.r2});
  }
  const double size = std::max({zHigh - zLow, 2.0 * rHigh, 1e-9});
  const double plane = zHigh + 0.15 * size;  // where the drawn rays end
  const double margin = 0.05 * size;
  const double left = zLow - margin, top = -rHigh - margin;
  const double width = plane - zLow + 2.0 * margin, height = 2.0 * (rHigh + margin);
  const double stroke = 0.002 * size;

  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"";
  const double box[] = {left, top, width, height};
  for (std::size_t k = 0; k < 4; ++k) {
    if (k > 0) out << ' ';
    putNumber(out, box[k]);
  }
  out << "\" width=\"800\" height=\"";
  putNumber(out, std::round(800.0 * height / width));
  out << "\">\n  <title>Lens section with rays from the feed</title>\n";

  // The section: feed-side face from rim to rim, then the radiation-side face back.
  out << "  <polygon points=\"";
  bool first = true;
  const auto point = [&](double z, double r) {
    if (!first) out << ' ';
    first = false;
    putPoint(out, {z, r});
  };
  for (auto s = samples.rbegin(); s != samples.rend(); ++s) point(s->z1, -s->r1);
  for (const Sample& s : samples) point(s.z1, s.r1);
  for (auto s = samples.rbegin(); s != samples.rend(); ++s) point(s->z2, s->r2);
  for (const Sample& s : samples) point(s.z2, -s.r2);
  std::string style = "fill=\"#cfe3f5\" stroke=\"#1f4e79\" stroke-width=\"";
  appendNumber(style, stroke);
  out << "\" " << style << "\"/>\n";

  style = "fill=\"none\" stroke=\"#c0392b\" stroke-width=\"";
  appendNumber(style, 0.5 * stroke);
  style += "\"";
  for (std::size_t i : drawnRays(samples.size(), rayStep)) {
    const Sample& s = samples[i];
    for (double side : {1.0, -1.0}) {
      if (side < 0.0 && i == 0) continue;  // the axial ray once
      putRay(out, {Point{0.0, 0.0}, {s.z1, side * s.r1}, {s.z2, side * s.r2}, {plane, side * s.r2}}, style);
    }
  }
  out << "  <circle cx=\"0\" cy=\"0\" r=\"";
  putNumber(out, 4.0 * stroke);
  out << "\" fill=\"#000\"><title>feed</title></circle>\n</svg>\n";
}

std::string svgSection(const Design& design, int64_t rayStep) {
  std::ostringstream out;
  writeSvgSection(out, design, rayStep);
  return std::move(out).str();
}

}  // namespace lens
