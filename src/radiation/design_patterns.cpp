/*
 * Computes each feed's far field from a lens analysis, repeating with a finer field sampling until
 * two rounds agree on every figure. Each round runs analyse and passes every feed's field to
 * farField. The loop ends on agreement, on a failed analysis, on no feeds, or once the field has
 * at least 16385 radii.
 */
#include "radiation/design_patterns.h"

#include <algorithm>
#include <cmath>

#include "numeric/constants.h"

namespace radiation {
namespace {

// Each round asks for 2n - 1 samples, giving 257, 513, 1025 and so on; 16385 is reached after six
// doublings.
constexpr int64_t FIRST_FIELD_SAMPLES = 257;
constexpr int64_t LAST_FIELD_SAMPLES = 16385;
constexpr double DB_TOLERANCE = 0.01, DEG_TOLERANCE = 0.001;

// Two absent figures agree, while one absent and one present never do.
bool close(const std::optional<double>& a, const std::optional<double>& b, double tolerance) {
  if (!a || !b) return a.has_value() == b.has_value();
  return std::fabs(*a - *b) <= tolerance;
}

bool settled(const PatternFigures& a, const PatternFigures& b) {
  return std::fabs(a.directivityDbi - b.directivityDbi) <= DB_TOLERANCE && close(a.hpbwEDeg, b.hpbwEDeg, DEG_TOLERANCE) &&
         close(a.hpbwHDeg, b.hpbwHDeg, DEG_TOLERANCE) && close(a.sidelobeEDb, b.sidelobeEDb, DB_TOLERANCE) &&
         close(a.sidelobeHDb, b.sidelobeHDb, DB_TOLERANCE) && close(a.crossPeakDb, b.crossPeakDb, DB_TOLERANCE) &&
         close(a.peakSidelobeEDb, b.peakSidelobeEDb, DB_TOLERANCE) && close(a.peakSidelobeHDb, b.peakSidelobeHDb, DB_TOLERANCE);
}

}  // namespace

double wavelengthInUnits(const AnalysisRequest& request) {
  // At 10 GHz in millimetres (metresPerUnit 0.001), this gives about 29.98. Both optionals must be
  // set.
  return numeric::SPEED_OF_LIGHT / (*request.frequencyGHz * 1e9) / *request.metresPerUnit;
}

DesignPatterns designPatterns(const lens::LensRequest& lens, AnalysisRequest request, double thetaStepDeg) {
  const double wavelength = wavelengthInUnits(request);
  request.wantField = true;
  DesignPatterns patterns;
  // Each round doubles the sampling the field actually had (the budget's may be finer than asked).
  for (int64_t count = FIRST_FIELD_SAMPLES;; count = 2 * patterns.fieldSamples - 1) {
    request.minimumFieldSamples = count;
    const Analysis analysis = analyse(lens, request);
    // A failed analysis returns the last round's patterns, which are empty on the first round.
    if (!analysis.ok()) return patterns;
    std::vector<FarField> feeds;
    for (const FeedAnalysis& feed : analysis.feeds) feeds.push_back(farField(feed.field, wavelength, thetaStepDeg, request.stopRequested));
    // The first round never counts as converged, since there is nothing yet to compare it with.
    patterns.converged = !patterns.feeds.empty() && std::ranges::equal(feeds, patterns.feeds, [](const auto& a, const auto& b) {
      return settled(a.figures, b.figures);
    });
    patterns.feeds = std::move(feeds);
    patterns.fieldSamples = static_cast<int64_t>(analysis.feeds.empty() ? 0 : analysis.feeds.front().field.rho.size());
    if (patterns.converged || patterns.feeds.empty() || patterns.fieldSamples >= LAST_FIELD_SAMPLES) return patterns;
  }
}

}  // namespace radiation
