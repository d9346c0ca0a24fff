// Reads the design CSV back: header check, six numbers a row.
#pragma once

#include <array>
#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "snell_trace.h"

namespace lenstest {

using CsvRow = std::array<double, 6>;  // z1, r1, z2, r2, path length, feed angle (deg)

inline const char* CSV_HEADER = "z1,r1,z2,r2,path_length,feed_angle_deg";

// Rows of the table; an empty result when a line is not six numbers.
inline std::vector<CsvRow> readCsv(const std::string& text, std::string& header) {
  std::istringstream in(text);
  std::getline(in, header);
  std::vector<CsvRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    CsvRow row{};
    const char* at = line.data();
    const char* end = line.data() + line.size();
    for (std::size_t k = 0; k < 6; ++k) {
      const auto [ptr, error] = std::from_chars(at, end, row[k]);
      if (error != std::errc() || (k < 5 ? (ptr == end || *ptr != ',') : ptr != end)) return {};
      at = ptr + 1;
    }
    rows.push_back(row);
  }
  return rows;
}

inline SampledFace feedFaceOf(const std::vector<CsvRow>& rows) {
  std::vector<Point2> points;
  for (const auto& row : rows) points.push_back({row[0], row[1]});
  return SampledFace(points);
}

inline SampledFace radiationFaceOf(const std::vector<CsvRow>& rows) {
  std::vector<Point2> points;
  for (const auto& row : rows) points.push_back({row[2], row[3]});
  return SampledFace(points);
}

// Volume of revolution of the closed profile (feed-side face out, radiation-side
// face back) by Pappus: the frustums of its edges.
inline double pappusVolume(const std::vector<CsvRow>& rows) {
  std::vector<Point2> loop;
  for (const auto& row : rows) loop.push_back({row[0], row[1]});
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) loop.push_back({(*row)[2], (*row)[3]});
  double sum = 0.0;
  for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
    const Point2 a = loop[i], b = loop[i + 1];
    sum += (b.z - a.z) * (a.r * a.r + a.r * b.r + b.r * b.r);
  }
  return std::fabs(sum) * 3.14159265358979323846 / 3.0;
}

}  // namespace lenstest
