/*
 * Builds the inspection CSV of both faces' heights. rowRadii picks the radii, and profileRows
 * refuses a bad step or too many rows. profileTable traces each radius through lens::faceHeightsAt
 * and shifts every height.
 */
#include "drawing/profile_table.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numeric/number_text.h"

namespace drawing {
namespace {

// The radii of the rows: whole steps below the widest rim, and both rims.
std::vector<double> rowRadii(const lens::RimRadii& rims, double step) {
  const double widest = std::max(rims.feedFace, rims.radiationFace);
  std::vector<double> radii;
  // Rims 10 and 12 with step 5 give 0, 5, 10; both rims are appended, and sorting and dropping
  // duplicates leaves 0, 5, 10, 12.
  for (int64_t i = 0; static_cast<double>(i) * step < widest; ++i) radii.push_back(static_cast<double>(i) * step);
  radii.push_back(rims.feedFace);
  radii.push_back(rims.radiationFace);
  std::sort(radii.begin(), radii.end());
  radii.erase(std::unique(radii.begin(), radii.end()), radii.end());
  return radii;
}

void appendCell(std::string& out, const std::optional<double>& z, double shift) {
  out += ',';
  // An absent height still writes its comma, so every row keeps three columns.
  if (z) numeric::appendShortest(out, *z + shift);
}

}  // namespace

int64_t profileRows(const lens::LensRequest& request, double step) {
  const auto rims = lens::rimRadiiOf(request);
  if (!rims || !(step > 0.0)) return 0;
  const double widest = std::max(rims->feedFace, rims->radiationFace);
  const double whole = std::ceil(widest / step);
  // Bounds the count before any vector is built; the negated test also refuses a NaN or infinite
  // quotient.
  if (!(whole + 2.0 <= static_cast<double>(MAX_PROFILE_ROWS))) return 0;
  return static_cast<int64_t>(rowRadii(*rims, step).size());
}

std::string profileTable(const lens::LensRequest& request, double step, double shift) {
  std::string out = "r,feed_face_z,radiation_face_z\n";
  if (profileRows(request, step) == 0) return out;
  for (const double r : rowRadii(*lens::rimRadiiOf(request), step)) {
    const lens::FaceHeights heights = lens::faceHeightsAt(request, r);
    numeric::appendShortest(out, r);
    appendCell(out, heights.feedFace, shift);
    appendCell(out, heights.radiationFace, shift);
    out += '\n';
  }
  return out;
}

}  // namespace drawing
