#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "lens/lens_writers.h"

namespace lens {
namespace {

struct ProfilePoint {
  double z = 0.0, r = 0.0;
  bool operator==(const ProfilePoint&) const = default;
};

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

class FacetWriter {
 public:
  explicit FacetWriter(std::string& out) : out_(out) {}

  // A triangle turned so that its normal points along `outward`.
  void add(Vertex a, Vertex b, Vertex c, const std::array<double, 3>& outward) {
    auto normal = cross(a, b, c);
    if (normal[0] * outward[0] + normal[1] * outward[1] + normal[2] * outward[2] < 0.0) {
      std::swap(b, c);
      for (double& component : normal) component = -component;
    }
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] +
                                    normal[2] * normal[2]);
    char record[50] = {};  // normal, three vertices, a zero attribute count
    char* at = record;
    for (double component : normal) {
      at = putFloat(at, static_cast<float>(length > 0.0 ? component / length : 0.0));
    }
    for (const Vertex& v : {a, b, c}) {
      for (float coordinate : v) at = putFloat(at, coordinate);
    }
    out_.append(record, sizeof record);
    ++count_;
  }
  uint32_t count() const { return count_; }

 private:
  static std::array<double, 3> cross(const Vertex& a, const Vertex& b, const Vertex& c) {
    const double u[] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  }

  std::string& out_;
  uint32_t count_ = 0;
};

}  // namespace

std::string stlSolid(const Design& design, int32_t segments, double scale) {
  std::string out(80, ' ');
  const std::string title = "lensdesign: dielectric lens, solid of revolution";
  out.replace(0, title.size(), title);
  out.append(4, '\0');  // facet count, filled in at the end
  if (design.samples.size() < 2 || segments < 3) return out;

  double largest = 0.0;
  for (const Sample& s : design.samples) largest = std::max({largest, s.r1, s.r2});
  const double tolerance = largest * (1.0 - std::cos(std::numbers::pi / segments));
  const std::vector<ProfilePoint> loop = profileLoop(design, tolerance);

  const auto K = static_cast<std::size_t>(segments);
  std::vector<double> cosine(K), sine(K);
  for (std::size_t k = 0; k < K; ++k) {
    const double phi = 2.0 * std::numbers::pi * static_cast<double>(k) / segments;
    cosine[k] = std::cos(phi);
    sine[k] = std::sin(phi);
  }
  // The same profile point at the same angle always gives the same floats, so
  // neighbouring facets share their vertices exactly.
  // Adding +0 turns -0 into +0: a point on the axis is one vertex at every angle.
  const auto vertex = [&](const ProfilePoint& p, std::size_t k) {
    k %= K;
    return Vertex{static_cast<float>(p.r * cosine[k] * scale) + 0.0f,
                  static_cast<float>(p.r * sine[k] * scale) + 0.0f,
                  static_cast<float>(p.z * scale) + 0.0f};
  };

  out.reserve(out.size() + (loop.size() * 2 * K + 2 * K) * 50);
  FacetWriter facets(out);
  for (std::size_t j = 0; j + 1 < loop.size(); ++j) {
    const ProfilePoint& a = loop[j];
    const ProfilePoint& b = loop[j + 1];
    if (a == b || (a.r == 0.0 && b.r == 0.0)) continue;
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
  const uint32_t count = facets.count();
  for (int byte = 0; byte < 4; ++byte) out[80 + byte] = static_cast<char>((count >> (8 * byte)) & 0xFFu);
  return out;
}

int64_t stlFacetCount(const std::string& stl) {
  if (stl.size() < 84) return 0;
  uint32_t count = 0;
  for (int byte = 3; byte >= 0; --byte) count = (count << 8) | static_cast<unsigned char>(stl[80 + byte]);
  return count;
}

}  // namespace lens
