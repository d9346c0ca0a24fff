/*
 * Turns the request's matching choice into material. The matched faces and the free-space
 * wavelength decide whether any body is made at all. With grooves, a groove layout is cut into
 * each face and the ridges' volume is counted at that face's rim radius. Otherwise a quarter-wave
 * layer is offset from each face, and its section, volume and name are kept. groovedProfile
 * applies a layout to a fine profile, and a face that cannot be offset or cut throws
 * std::runtime_error.
 */
#include "pipeline/matching_body.h"

#include <cmath>
#include <stdexcept>

#include "numeric/constants.h"

namespace pipeline {

std::vector<lens::Face> matchedFaces(const DesignRequest& request) {
  // A None matching, like any value outside these four cases, ends with no faces, and every caller
  // here takes that to mean no body.
  switch (request.analysis.matching) {
    case radiation::Matching::Inner: return {lens::Face::Feed};
    case radiation::Matching::Outer: return {lens::Face::Radiation};
    case radiation::Matching::Both: return {lens::Face::Feed, lens::Face::Radiation};
    case radiation::Matching::None: break;
  }
  return {};
}

std::optional<double> wavelengthOf(const DesignRequest& request) {
  const auto& a = request.analysis;
  if (!a.frequencyGHz || request.unit.empty()) return std::nullopt;
  // The frequency in GHz becomes hertz, and c over it gives metres, which are then divided by the
  // unit's metres: 10 GHz gives about 0.03 m, so about 30 for a unit of 0.001 m.
  return numeric::SPEED_OF_LIGHT / (*a.frequencyGHz * 1e9) / metresPerUnit(request.unit);
}

std::optional<lens::GrooveLayout> groovesOf(const DesignRequest& request) {
  const auto wavelength = wavelengthOf(request);
  if (!request.matchingBody.grooves || !wavelength || matchedFaces(request).empty()) return std::nullopt;
  return lens::grooveLayout(request.lens.shape.epsilon, *wavelength);
}

double groovesTolerance(const lens::GrooveLayout& grooves) {
  // For example, a ridge of 0.5, a groove of 0.4 and a depth of 1.2 give 0.04.
  return 0.1 * std::min({grooves.ridgeWidth, grooves.grooveWidth, grooves.depth});
}

namespace {

std::string layerName(lens::Face face, bool both) {
  if (!both) return "layer";
  return face == lens::Face::Feed ? "feed-side layer" : "radiation-side layer";
}

// The matched face's rim radius in the design.
double rimOf(const lens::Design& design, lens::Face face) {
  // Reads the last sample, the rim; matchingBodyOf calls this only after checking that the design
  // is complete.
  const lens::Sample& rim = design.samples.back();
  return face == lens::Face::Feed ? rim.r1 : rim.r2;
}

}  // namespace

std::optional<MatchingBody> matchingBodyOf(const DesignRequest& request, const lens::Design& design, double tolerance) {
  const std::vector<lens::Face> faces = matchedFaces(request);
  const auto wavelength = wavelengthOf(request);
  if (faces.empty() || !wavelength || !design.complete()) return std::nullopt;
  MatchingBody body;
  body.grooves = request.matchingBody.grooves;
  body.permittivity = std::sqrt(design.request.epsilon);
  if (body.grooves) {
    body.layout = lens::grooveLayout(design.request.epsilon, *wavelength);
    // Grooves add no separate body, so the thickness is the groove depth and the volume is what
    // the ridges add at each matched face's rim; the density is the lens's own.
    body.thickness = body.layout->depth;
    for (const lens::Face face : faces) body.volume += lens::ridgeVolume(*body.layout, rimOf(design, face));
    body.density = request.density;
    return body;
  }
  // `permittivity` holds sqrt(eps), so the layer's index is its root and this is a quarter
  // wavelength inside the layer: eps 4 gives 2, an index of about 1.414, and a wavelength of 10
  // gives about 1.768.
  body.thickness = *wavelength / (4.0 * std::sqrt(body.permittivity));
  for (const lens::Face face : faces) {
    auto section = lens::layerSection(design.request, face, body.thickness, tolerance);
    if (!section) throw std::runtime_error("the matching layer cannot be offset from the face");
    body.volume += lens::revolvedVolume(lens::sectionOutline(*section));
    body.layers.push_back({face, std::move(*section), layerName(face, faces.size() == 2)});
  }
  // The layer's own density is used when given; otherwise the lens's density is used.
  body.density = request.matchingBody.density ? request.matchingBody.density : request.density;
  return body;
}

lens::FineProfile groovedProfile(const lens::Design& design, const lens::FineProfile& profile,
                                 const std::vector<lens::Face>& faces, const lens::GrooveLayout& grooves) {
  lens::FineProfile grooved = profile;
  for (const lens::Face face : faces) {
    auto& points = face == lens::Face::Feed ? grooved.feedFace : grooved.radiationFace;
    points = lens::groovedFace(design.request, face, points, grooves);
    if (points.empty()) throw std::runtime_error("the grooves cannot be cut into the face");
  }
  return grooved;
}

}  // namespace pipeline
