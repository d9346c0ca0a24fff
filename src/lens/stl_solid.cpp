#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "lens/lens_writers.h"

namespace lens {
namespace {

using ProfilePoint = StlSolid::ProfilePoint;

using Vertex = std::array<float, 3>;

double distanceToChord(const ProfilePoint& p, const ProfilePoint& a, const ProfilePoint& b) {
  const double dz = b.z - a.z, dr = b.r - a.r;
  const double length2 = dz * dz + dr * dr;
  double s = length2 > 0.0 ? ((p.z - a.z) * dz + (p.r - a.r) * dr) / length2 : 0.0;
  s = std::clamp(s, 0.0, 1.0);
  return std::hypot(p.z - (a.z + s * dz), p.r - (a.r + s * dr));
}

// Douglas-Peucker: the fewest points, ends kept, with every dropped point
// within `tolerance` of the chord that replaces it.
std::vector<ProfilePoint> simplified(const std::vector<ProfilePoint>& line, double tolerance) {
  std::vector<char> keep(line.size(), 0);
  keep.front() = keep.back() = 1;
  std::vector<std::pair<std::size_t, std::size_t>> spans{{0, line.size() - 1}};
  while (!spans.empty()) {
    const auto [first, last] = spans.back();
    spans.pop_back();
    double farthest = -1.0;
    std::size_t at = first;
    for (std::size_t i = first + 1; i < last; ++i) {
      const double d = distanceToChord(line[i], line[first], line[last]);
      if (d > farthest) {
        farthest = d;
        at = i;
      }
    }
    if (farthest > tolerance) {
      keep[at] = 1;
      spans.push_back({first, at});
      spans.push_back({at, last});
    }
  }
  std::vector<ProfilePoint> kept;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (keep[i]) kept.push_back(line[i]);
  }
  return kept;
}

// The closed meridian profile, clockwise with z to the right and r up: up the
// feed-side face from the axis, across the rim band, down the radiation-side
// face to the axis. The solid's inside lies to the right of travel.
std::vector<ProfilePoint> profileLoop(const Design& design, double tolerance) {
  std::vector<ProfilePoint> feedFace, radiationFace;
  for (const Sample& s : design.samples) {
    feedFace.push_back({s.z1, s.r1});
    radiationFace.push_back({s.z2, s.r2});
  }
  std::vector<ProfilePoint> loop = simplified(feedFace, tolerance);
  const std::vector<ProfilePoint> back = simplified(radiationFace, tolerance);
  loop.insert(loop.end(), back.rbegin(), back.rend());
  return loop;
}

// Little-endian, as the format requires on every host.
char* putFloat(char* at, float value) {
  const auto bits = std::bit_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) *at++ = static_cast<char>((bits >> shift) & 0xFFu);
  return at;
}

// Facets gathered in a small buffer and handed to the stream a buffer at a time.
class FacetWriter {
 public:
  explicit FacetWriter(std::ostream& out) : out_(out) {}
  ~FacetWriter() = default;

  // A triangle turned so that its normal points along `outward`.
  void add(Vertex a, Vertex b, Vertex c, const std::array<double, 3>& outward) {
    auto normal = cross(a, b, c);
    if (normal[0] * outward[0] + normal[1] * outward[1] + normal[2] * outward[2] < 0.0) {
      std::swap(b, c);
      for (double& component : normal) component = -component;
    }
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] +
                                    normal[2] * normal[2]);
    if (used_ + RECORD > sizeof buffer_) flush();
    char* const record = buffer_ + used_;  // normal, three vertices, a zero attribute count
    char* at = record;
    for (double component : normal) {
      at = putFloat(at, static_cast<float>(length > 0.0 ? component / length : 0.0));
    }
    for (const Vertex& v : {a, b, c}) {
      for (float coordinate : v) at = putFloat(at, coordinate);
    }
    at[0] = at[1] = '\0';
    used_ += RECORD;
  }
  void flush() {
    out_.write(buffer_, static_cast<std::streamsize>(used_));
    used_ = 0;
  }

 private:
  static std::array<double, 3> cross(const Vertex& a, const Vertex& b, const Vertex& c) {
    const double u[] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  }

  static constexpr std::size_t RECORD = 50;
  std::ostream& out_;
  char buffer_[RECORD * 1310];  // 64 KiB of whole records
  std::size_t used_ = 0;
};

// Whether the band between two profile points makes facets, and how many a segment.
int facetsPerSegment(const ProfilePoint& a, const ProfilePoint& b) {
  if (a == b || (a.r == 0.0 && b.r == 0.0)) return 0;
  return a.r == 0.0 || b.r == 0.0 ? 1 : 2;
}

}  // namespace

StlSolid::StlSolid(const Design& design, int32_t segments, double scale) : scale_(scale) {
  if (design.samples.size() < 2 || segments < 3) return;
  double largest = 0.0;
  for (const Sample& s : design.samples) largest = std::max({largest, s.r1, s.r2});
  const double tolerance = largest * (1.0 - std::cos(std::numbers::pi / segments));
  loop_ = profileLoop(design, tolerance);
  const auto K = static_cast<std::size_t>(segments);
  cosine_.resize(K);
  sine_.resize(K);
  for (std::size_t k = 0; k < K; ++k) {
    const double phi = 2.0 * std::numbers::pi * static_cast<double>(k) / segments;
    cosine_[k] = std::cos(phi);
    sine_[k] = std::sin(phi);
  }
}

uint64_t StlSolid::facetCount() const {
  uint64_t perSegment = 0;
  for (std::size_t j = 0; j + 1 < loop_.size(); ++j) perSegment += facetsPerSegment(loop_[j], loop_[j + 1]);
  return perSegment * cosine_.size();
}

void StlSolid::write(std::ostream& out) const {
  const uint64_t facetTotal = facetCount();
  if (facetTotal > UINT32_MAX) throw std::length_error("an STL file counts at most 4294967295 facets");
  char header[84];
  std::memset(header, ' ', 80);
  const std::string title = "lensdesign: dielectric lens, solid of revolution";
  std::memcpy(header, title.data(), title.size());
  const auto count = static_cast<uint32_t>(facetTotal);
  for (int byte = 0; byte < 4; ++byte) header[80 + byte] = static_cast<char>((count >> (8 * byte)) & 0xFFu);
  out.write(header, sizeof header);
  if (loop_.empty()) return;

  const std::size_t K = cosine_.size();
  const auto segments = static_cast<double>(K);
  // The same profile point at the same angle always gives the same floats, so
  // neighbouring facets share their vertices exactly.
  // Adding +0 turns -0 into +0: a point on the axis is one vertex at every angle.
  const auto vertex = [&](const ProfilePoint& p, std::size_t k) {
    k %= K;
    return Vertex{static_cast<float>(p.r * cosine_[k] * scale_) + 0.0f,
                  static_cast<float>(p.r * sine_[k] * scale_) + 0.0f,
                  static_cast<float>(p.z * scale_) + 0.0f};
  };
  FacetWriter facets(out);
  for (std::size_t j = 0; j + 1 < loop_.size(); ++j) {
    const ProfilePoint& a = loop_[j];
    const ProfilePoint& b = loop_[j + 1];
    if (facetsPerSegment(a, b) == 0) continue;
    // Outward in the meridian plane: the left of the direction of travel.
    const double outZ = -(b.r - a.r), outR = b.z - a.z;
    for (std::size_t k = 0; k < K; ++k) {
      const double mid = (static_cast<double>(k) + 0.5) * 2.0 * std::numbers::pi / segments;
      const std::array<double, 3> outward{outR * std::cos(mid), outR * std::sin(mid), outZ};
      const Vertex A = vertex(a, k), B = vertex(a, k + 1), C = vertex(b, k + 1), D = vertex(b, k);
      if (a.r == 0.0) {
        facets.add(A, C, D, outward);
      } else if (b.r == 0.0) {
        facets.add(A, B, C, outward);
      } else {
        facets.add(A, B, C, outward);
        facets.add(A, C, D, outward);
      }
    }
  }
  facets.flush();
}

std::string stlSolid(const Design& design, int32_t segments, double scale) {
  std::ostringstream out;
  StlSolid(design, segments, scale).write(out);
  return std::move(out).str();
}

int64_t stlFacetCount(const std::string& stl) {
  if (stl.size() < 84) return 0;
  uint32_t count = 0;
  for (int byte = 3; byte >= 0; --byte) count = (count << 8) | static_cast<unsigned char>(stl[80 + byte]);
  return count;
}

}  // namespace lens
