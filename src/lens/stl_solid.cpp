/*
 * Writes the lens, and any bodies added after it, as a binary STL file. The constructor tabulates
 * the cosines and sines of every ring step and of every step's middle. write emits the 84-byte
 * header carrying facetCount, then walks each plan's meridian loop band by band and hands each
 * triangle to FacetWriter, which orients it against an outward direction and buffers 50-byte
 * records. The header count and the facets written follow the same skip rule, and every body
 * shares the lens's ring count, so the two agree.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "lens/lens_writers.h"

namespace lens {
namespace {

using Vertex = std::array<float, 3>;

// Little-endian, as the format requires on every host.
char* putFloat(char* at, float value) {
  // Writes the float's bit pattern lowest byte first, so the output does not depend on the host's
  // byte order; the returned pointer is just past the four bytes.
  const auto bits = std::bit_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) *at++ = static_cast<char>((bits >> shift) & 0xFFu);
  return at;
}

// Facets gathered in a small buffer and handed to the stream a buffer at a time.
class FacetWriter {
 public:
  explicit FacetWriter(std::ostream& out) : out_(out) {}
  // The destructor writes nothing: anything still buffered is lost unless flush is called, as
  // write does after its last facet.
  ~FacetWriter() = default;

  // A triangle turned so that its normal points along `outward`.
  void add(Vertex a, Vertex b, Vertex c, const std::array<double, 3>& outward) {
    // Computes (b - a) x (c - a); swapping b and c flips its sign, which is how the winding is
    // turned to face outward.
    auto normal = cross(a, b, c);
    if (normal[0] * outward[0] + normal[1] * outward[1] + normal[2] * outward[2] < 0.0) {
      std::swap(b, c);
      for (double& component : normal) component = -component;
    }
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] +
                                    normal[2] * normal[2]);
    // The buffer holds 1310 whole records (65500 bytes), so a record never straddles a flush.
    if (used_ + RECORD > sizeof buffer_) flush();
    char* const record = buffer_ + used_;  // normal, three vertices, a zero attribute count
    char* at = record;
    for (double component : normal) {
      // A triangle whose vertices collapsed in float has zero length and is written with a zero
      // normal.
      at = putFloat(at, static_cast<float>(length > 0.0 ? component / length : 0.0));
    }
    for (const Vertex& v : {a, b, c}) {
      for (float coordinate : v) at = putFloat(at, coordinate);
    }
    // The two-byte attribute count, always zero.
    at[0] = at[1] = '\0';
    used_ += RECORD;
  }
  void flush() {
    out_.write(buffer_, static_cast<std::streamsize>(used_));
    used_ = 0;
  }

 private:
  static std::array<double, 3> cross(const Vertex& a, const Vertex& b, const Vertex& c) {
    // Takes differences in double from the float vertices as stored, so the orientation test
    // judges the triangle that is actually written.
    const double u[] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  }

  static constexpr std::size_t RECORD = 50;
  std::ostream& out_;
  char buffer_[RECORD * 1310];  // 64 KiB of whole records
  std::size_t used_ = 0;
};

}  // namespace

StlSolid::StlSolid(MeshPlan plan, MeshPlacement placement, std::string title)
    : plan_(std::move(plan)), placement_(placement), title_(std::move(title)) {
  // A loop of fewer than two points or fewer than three ring steps leaves an empty plan and no
  // angle tables. write then emits a header counting zero facets, and addBody refuses further
  // bodies.
  if (plan_.loop.size() < 2 || plan_.segments < 3) {
    plan_ = {};
    return;
  }
  const auto K = static_cast<std::size_t>(plan_.segments);
  cosine_.resize(K);
  sine_.resize(K);
  for (std::size_t k = 0; k < K; ++k) {
    const double phi = 2.0 * std::numbers::pi * static_cast<double>(k) / plan_.segments;
    cosine_[k] = std::cos(phi);
    sine_[k] = std::sin(phi);
    // The outward direction of the facets between steps k and k + 1 is taken at this middle angle,
    // (k + 0.5) steps round.
    const double middle = 2.0 * std::numbers::pi * (static_cast<double>(k) + 0.5) / plan_.segments;
    middleCosine_.push_back(std::cos(middle));
    middleSine_.push_back(std::sin(middle));
  }
}

void StlSolid::write(std::ostream& out) const {
  const uint64_t facetTotal = facetCount();
  // This check runs before any byte is written, so a solid that is too large leaves the stream
  // untouched.
  if (facetTotal > UINT32_MAX) throw std::length_error("an STL file counts at most 4294967295 facets");
  char header[84];
  std::memset(header, ' ', 80);
  // The title fills the first 80 bytes, cut at 80 and padded with blanks.
  std::memcpy(header, title_.data(), std::min<std::size_t>(title_.size(), 80));
  const auto count = static_cast<uint32_t>(facetTotal);
  for (int byte = 0; byte < 4; ++byte) header[80 + byte] = static_cast<char>((count >> (8 * byte)) & 0xFFu);
  out.write(header, sizeof header);
  if (plan_.loop.empty()) return;

  // Every body uses this K, the lens's step count, which addBody also wrote into each body's plan
  // for facetCount.
  const std::size_t K = cosine_.size();
  // The same profile point at the same angle always gives the same floats, so
  // neighbouring facets share their vertices exactly.
  // Adding +0 turns -0 into +0: a point on the axis is one vertex at every angle.
  const double factor = placement_.factor, shift = placement_.shift;
  const auto vertex = [&](const SectionPoint& p, std::size_t k) {
    // Step K wraps to step 0, so the ring closes on exactly the floats of its first vertex.
    k %= K;
    return Vertex{static_cast<float>(p.r * cosine_[k] * factor) + 0.0f,
                  static_cast<float>(p.r * sine_[k] * factor) + 0.0f,
                  static_cast<float>((p.z + shift) * factor) + 0.0f};
  };
  FacetWriter facets(out);
  for (const MeshPlan* plan : plans()) {
  const std::vector<SectionPoint>& loop = plan->loop;
  for (std::size_t j = 0; j + 1 < loop.size(); ++j) {
    const SectionPoint& a = loop[j];
    const SectionPoint& b = loop[j + 1];
    // This matches trianglesPerSegment, which triangleCount uses for the header's count; the two
    // rules must agree or the header miscounts the facets.
    if ((a.z == b.z && a.r == b.r) || (a.r == 0.0 && b.r == 0.0)) continue;
    // Outward in the meridian plane: the left of the direction of travel.
    const double outZ = -(b.r - a.r), outR = b.z - a.z;
    for (std::size_t k = 0; k < K; ++k) {
        const std::array<double, 3> outward{outR * middleCosine_[k], outR * middleSine_[k], outZ};
      const Vertex A = vertex(a, k), B = vertex(a, k + 1), C = vertex(b, k + 1), D = vertex(b, k);
      // Leaving the axis, A and B are one vertex; arriving at it, C and D are one. In either case
      // one triangle fills the band, and elsewhere the quadrilateral takes two.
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
  }
  // Sends the last, partly filled buffer, which FacetWriter's destructor would otherwise drop.
  facets.flush();
}

void StlSolid::addBody(MeshPlan plan) {
  if (plan_.loop.empty() || plan.loop.size() < 2) return;
  // The body takes the lens's ring count, so its facets use the tabulated angles and facetCount
  // counts them at that same count.
  plan.segments = plan_.segments;
  more_.push_back(std::move(plan));
}

uint64_t StlSolid::facetCount() const {
  uint64_t count = 0;
  for (const MeshPlan* plan : plans()) count += triangleCount(*plan);
  return count;
}

std::vector<const MeshPlan*> StlSolid::plans() const {
  // These are pointers into plan_ and more_, valid only until more_ next grows.
  std::vector<const MeshPlan*> all{&plan_};
  for (const MeshPlan& plan : more_) all.push_back(&plan);
  return all;
}

std::string stlSolid(const MeshPlan& plan, const MeshPlacement& placement, const std::string& title) {
  std::ostringstream out;
  StlSolid(plan, placement, title).write(out);
  return std::move(out).str();
}

int64_t stlFacetCount(const std::string& stl) {
  // Text too short to hold the header counts zero facets.
  if (stl.size() < 84) return 0;
  uint32_t count = 0;
  // Reads bytes 80 to 83 as little-endian: the bytes 10 00 00 00 in hex give 16.
  for (int byte = 3; byte >= 0; --byte) count = (count << 8) | static_cast<unsigned char>(stl[80 + byte]);
  return count;
}

}  // namespace lens
