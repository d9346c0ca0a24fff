/*
 * Plans and builds the faceted solid of revolution. meshPlan thins each face of a fine profile by
 * Douglas-Peucker, joins the faces with the rim into a closed meridian loop and picks a ring count
 * from the tolerance. triangleCount and indexedMesh walk that loop segment by segment with the
 * same rule: no triangles along the axis or at a repeated point, one for a band touching the axis,
 * two otherwise. partMeshText and the readers carry a plan, its placement and its labels as
 * line-based text, one part after another.
 */
#include "lens/solid_mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "numeric/number_text.h"
#include "text/numbers.h"

namespace lens {
namespace {

// The distance from p to the segment a-b. The projection parameter s is clamped to [0, 1], so
// beyond an end the distance is to that end, and a zero-length segment measures to a. Example:
// a=(0,0), b=(2,0), p=(3,1) gives s=1.5, clamped to 1, so the distance is hypot(1,1) ≈ 1.414.
double distanceToSegment(const SectionPoint& p, const SectionPoint& a, const SectionPoint& b) {
  const double dz = b.z - a.z, dr = b.r - a.r;
  const double length2 = dz * dz + dr * dr;
  double s = length2 > 0.0 ? ((p.z - a.z) * dz + (p.r - a.r) * dr) / length2 : 0.0;
  s = std::clamp(s, 0.0, 1.0);
  return std::hypot(p.z - (a.z + s * dz), p.r - (a.r + s * dr));
}

// Douglas-Peucker: the fewest points, ends kept, with every dropped point
// within `tolerance` of the chord that replaces it.
std::vector<SectionPoint> fewestPoints(const std::vector<SectionPoint>& line, double tolerance) {
  // With one or two points there is no interior point to test or drop.
  if (line.size() < 3) return line;
  std::vector<char> keep(line.size(), 0);
  keep.front() = keep.back() = 1;
  // Uses an explicit stack of spans between kept points instead of recursion. Each span is split
  // at its farthest interior point until every interior point lies within tolerance of its span's
  // chord.
  std::vector<std::pair<std::size_t, std::size_t>> spans{{0, line.size() - 1}};
  while (!spans.empty()) {
    const auto [first, last] = spans.back();
    spans.pop_back();
    // A span with no interior point leaves farthest at -1, below any non-negative tolerance, so it
    // is never split.
    double farthest = -1.0;
    std::size_t at = first;
    for (std::size_t i = first + 1; i < last; ++i) {
      const double d = distanceToSegment(line[i], line[first], line[last]);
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
  // Kept points are gathered by index, so they stay in the line's order whatever order the spans
  // were handled in.
  std::vector<SectionPoint> kept;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (keep[i]) kept.push_back(line[i]);
  }
  return kept;
}

// Whether the band between two profile points makes triangles, and how many a segment.
int trianglesPerSegment(const SectionPoint& a, const SectionPoint& b) {
  // Zero for a repeated point and for a run along the axis, where the band has no area. One where
  // a single end lies on the axis, so the band closes to a fan. Two for a quadrilateral band split
  // along its diagonal.
  if ((a.z == b.z && a.r == b.r) || (a.r == 0.0 && b.r == 0.0)) return 0;
  return a.r == 0.0 || b.r == 0.0 ? 1 : 2;
}

}  // namespace

int32_t segmentsFor(double radius, double sagitta) {
  // Nonpositive or not-a-number inputs, and a sagitta at least the radius, fall back to 3 steps,
  // the fewest a ring can have.
  if (!(radius > 0.0) || !(sagitta > 0.0) || sagitta >= radius) return 3;
  // radius (1 - cos(pi/K)) = 2 radius sin^2(pi/2K) <= sagitta.
  const double half = std::asin(std::sqrt(sagitta / (2.0 * radius)));
  // At exact equality half is pi/(2K), so K is the ceiling; the 1e-9 keeps an exact integer from
  // rounding up. Example: radius 1 and sagitta 1 - cos(pi/4) ≈ 0.2929 give sqrt(0.1464) ≈ 0.3827 =
  // sin(pi/8), so half = pi/8 and K = 4.
  const double least = std::ceil(std::numbers::pi / (2.0 * half) - 1e-9);
  // A vanishing sagitta drives K towards infinity, so it is clamped into int32_t's range.
  return static_cast<int32_t>(std::clamp(least, 3.0, 2147483647.0));
}

MeshPlan meshPlan(const FineProfile& profile, double tolerance, std::optional<int32_t> segments) {
  MeshPlan plan;
  // A face of fewer than two points makes no outline: the plan stays empty with 0 segments.
  if (profile.feedFace.size() < 2 || profile.radiationFace.size() < 2) return plan;
  // The fine profile's chords lie about four times closer to the faces than
  // the tolerance it was made for; a budget of t/8 for them leaves 3t/8 to
  // the chords that skip points (within that of every skipped point, so of
  // the fine chords between them).
  const double skipped = 0.375 * tolerance;
  // Only the two faces are thinned; the rim pieces are kept as they are. Example: t = 0.01 lets a
  // skipped point lie up to 0.00375 from its chord.
  FineProfile kept{fewestPoints(profile.feedFace, skipped), fewestPoints(profile.radiationFace, skipped), profile.rim};
  plan.loop = sectionOutline(kept);
  double largest = 0.0;
  // The largest radius sets the ring count because the gap between chord and circle, R(1 -
  // cos(pi/K)), grows with R.
  for (const SectionPoint& p : plan.loop) largest = std::max(largest, p.r);
  // A count passed in is used as given; indexedMesh builds nothing for fewer than 3.
  plan.segments = segments ? *segments : segmentsFor(largest, 0.5 * tolerance);
  return plan;
}

uint64_t triangleCount(const MeshPlan& plan) {
  uint64_t perSegment = 0;
  for (std::size_t j = 0; j + 1 < plan.loop.size(); ++j) {
    perSegment += static_cast<uint64_t>(trianglesPerSegment(plan.loop[j], plan.loop[j + 1]));
  }
  // Every band repeats once per ring step, and a negative count counts as zero. Example: a loop of
  // axis, two off-axis points, axis gives 1 + 2 + 1 = 4 per step, so 32 triangles at 8 segments.
  return perSegment * static_cast<uint64_t>(std::max(plan.segments, 0));
}

IndexedMesh indexedMesh(const MeshPlan& plan, const MeshPlacement& placement) {
  IndexedMesh mesh;
  const auto K = static_cast<uint32_t>(plan.segments);
  if (plan.loop.empty() || K < 3) return mesh;
  // Each profile point's first vertex; a point on the axis has one.
  std::vector<uint32_t> first;
  for (const SectionPoint& p : plan.loop) {
    first.push_back(static_cast<uint32_t>(mesh.vertices.size()));
    // The shift is applied first and the scale second: z' = (z + shift) * factor.
    const double z = (p.z + placement.shift) * placement.factor;
    if (p.r == 0.0) {
      mesh.vertices.push_back({0.0, 0.0, z});
      continue;
    }
    for (uint32_t k = 0; k < K; ++k) {
      const double phi = 2.0 * std::numbers::pi * k / K;
      mesh.vertices.push_back({p.r * std::cos(phi) * placement.factor, p.r * std::sin(phi) * placement.factor, z});
    }
  }
  // Gives the index of point j's vertex at step k. An axis point has one vertex for every k;
  // otherwise k is taken modulo K, so step K wraps to vertex 0 and closes the ring.
  const auto at = [&](std::size_t j, uint32_t k) { return plan.loop[j].r == 0.0 ? first[j] : first[j] + k % K; };
  for (std::size_t j = 0; j + 1 < plan.loop.size(); ++j) {
    const int count = trianglesPerSegment(plan.loop[j], plan.loop[j + 1]);
    for (uint32_t k = 0; count > 0 && k < K; ++k) {
      // Travelling clockwise in the meridian, this order faces outward.
      const uint32_t A = at(j, k), B = at(j, k + 1), C = at(j + 1, k + 1), D = at(j + 1, k);
      // Leaving the axis, A and B are the same vertex, so only A C D has area. Arriving at the
      // axis, C and D coincide, which leaves A B C.
      if (plan.loop[j].r == 0.0) {
        mesh.triangles.push_back({A, C, D});
      } else if (plan.loop[j + 1].r == 0.0) {
        mesh.triangles.push_back({A, B, C});
      } else {
        mesh.triangles.push_back({A, B, C});
        mesh.triangles.push_back({A, C, D});
      }
    }
  }
  return mesh;
}

// Labels are written verbatim after their keyword. The readers split at line feeds, so a name or
// material holding one does not read back. Every line ends with a line feed, which lets part texts
// be concatenated.
std::string partMeshText(const PartMesh& part) {
  std::string out = "name " + part.name + "\nmaterial " + part.material + "\n";
  out += std::to_string(part.plan.segments);
  out += ' ';
  numeric::appendShortest(out, part.placement.shift);
  out += ' ';
  numeric::appendShortest(out, part.placement.factor);
  out += '\n' + std::to_string(part.plan.loop.size()) + '\n';
  for (const SectionPoint& p : part.plan.loop) {
    numeric::appendShortest(out, p.z);
    out += ' ';
    numeric::appendShortest(out, p.r);
    out += '\n';
  }
  return out;
}

namespace {

// The text's lines in turn; a missing line reads as nothing.
class MeshLines {
 public:
  // The reader holds a reference, so the text must outlive it.
  explicit MeshLines(const std::string& text) : text_(text) {}
  std::optional<std::string> next() {
    const auto end = text_.find('\n', at_);
    // A last line not ended by a line feed is never returned.
    if (end == std::string::npos) return std::nullopt;
    std::string line = text_.substr(at_, end - at_);
    at_ = end + 1;
    return line;
  }
  // True only once every byte, including the final line feed, has been consumed; empty text is at
  // its end from the start.
  bool atEnd() const { return at_ == text_.size(); }

 private:
  const std::string& text_;
  std::size_t at_ = 0;
};

// The numbers of a line separated by single blanks, when there are `count` of them.
std::optional<std::vector<double>> numbersOf(const std::string& line, std::size_t count) {
  std::vector<double> numbers;
  std::size_t at = 0;
  // Reads blank-separated tokens until count numbers are read or the line runs out. A token that
  // does not read as a number fails the line. Example: "1 2" with count 3 stops after two numbers
  // and gives nothing.
  while (numbers.size() < count) {
    const auto blank = line.find(' ', at);
    const auto value = text::readNumber(line.substr(at, blank == std::string::npos ? std::string::npos : blank - at));
    if (!value) return std::nullopt;
    numbers.push_back(*value);
    if (blank == std::string::npos) break;
    at = blank + 1;
  }
  if (numbers.size() != count) return std::nullopt;
  return numbers;
}

std::optional<std::string> labelled(const std::optional<std::string>& line, const std::string& label) {
  // The line must begin with the label and one blank; the rest, possibly empty, is the value.
  // Example: "material glass" with label "material" gives "glass".
  if (!line || line->compare(0, label.size() + 1, label + " ") != 0) return std::nullopt;
  return line->substr(label.size() + 1);
}

}  // namespace

namespace {

std::optional<PartMesh> readOnePart(MeshLines& lines) {
  PartMesh part;
  const auto name = labelled(lines.next(), "name");
  const auto material = labelled(lines.next(), "material");
  const auto placement = lines.next();
  const auto count = lines.next();
  // All four header lines are read before any is checked, so on failure the reader has already
  // moved past them.
  if (!name || !material || !placement || !count) return std::nullopt;
  const auto numbers = numbersOf(*placement, 3);
  const auto points = text::readWhole(*count);
  // The point count must lie between 0 and 2^24.
  if (!numbers || !points || *points < 0 || *points > (int64_t{1} << 24)) return std::nullopt;
  const double segments = (*numbers)[0];
  // Segments must be a whole number from 3 to 1e6, which also keeps the int32_t cast below in
  // range.
  if (!(segments >= 3 && segments <= 1e6 && segments == std::floor(segments))) return std::nullopt;
  part.name = *name;
  part.material = *material;
  part.plan.segments = static_cast<int32_t>(segments);
  part.placement = {(*numbers)[1], (*numbers)[2]};
  for (int64_t i = 0; i < *points; ++i) {
    const auto line = lines.next();
    const auto zr = line ? numbersOf(*line, 2) : std::nullopt;
    // Each point line must hold two numbers with r non-negative; an r that is not a number fails
    // this test too.
    if (!zr || !((*zr)[1] >= 0.0)) return std::nullopt;
    part.plan.loop.push_back({(*zr)[0], (*zr)[1]});
  }
  return part;
}

}  // namespace

std::optional<PartMesh> readPartMesh(const std::string& text) {
  MeshLines lines(text);
  auto part = readOnePart(lines);
  // Exactly one part is allowed: leftover text, or a last point line without its line feed,
  // rejects the whole text.
  if (!part || !lines.atEnd()) return std::nullopt;
  return part;
}

std::string partMeshesText(const std::vector<PartMesh>& parts) {
  std::string out;
  // Each part's text ends with a line feed, so the next part's name line starts on a fresh line.
  for (const PartMesh& part : parts) out += partMeshText(part);
  return out;
}

std::optional<std::vector<PartMesh>> readPartMeshes(const std::string& text) {
  MeshLines lines(text);
  std::vector<PartMesh> parts;
  // At least one part is read, so empty text gives nothing, and one bad part rejects them all.
  do {
    auto part = readOnePart(lines);
    if (!part) return std::nullopt;
    parts.push_back(std::move(*part));
  } while (!lines.atEnd());
  return parts;
}

}  // namespace lens
