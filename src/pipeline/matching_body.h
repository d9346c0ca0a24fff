// The matching layer of --matching as material: a body on each matched face
// (--matching-form layer) or grooves cut into it (grooves), once the design
// has a frequency and a unit to give the quarter wavelength. The sections and
// figures every writer takes; numbers in, values out.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lens/matching_layer.h"
#include "pipeline/design_request.h"

namespace pipeline {

// The faces --matching names, the feed-side face first.
std::vector<lens::Face> matchedFaces(const DesignRequest& request);

// The free-space wavelength in the design's unit; nothing without a frequency and a unit.
std::optional<double> wavelengthOf(const DesignRequest& request);

// The layout of the grooves, when the request asks for grooves and has a wavelength.
std::optional<lens::GrooveLayout> groovesOf(const DesignRequest& request);

// The finest feature of the grooves (a ridge, a gap or the depth) over ten:
// the coarsest chordal tolerance that draws them.
double groovesTolerance(const lens::GrooveLayout& grooves);

struct LayerBody {
  lens::Face face;
  lens::FineProfile section;
  std::string name;  // "layer", or with both faces "feed-side layer" and "radiation-side layer"
};

struct MatchingBody {
  bool grooves = false;
  double permittivity = 0.0;                // of the layer: sqrt(eps)
  double thickness = 0.0;                   // the layer's, or the grooves' depth
  std::optional<lens::GrooveLayout> layout;  // grooves
  std::vector<LayerBody> layers;            // the layer form: one a matched face
  double volume = 0.0;                      // the layers', or what the ridges add to the lens
  std::optional<double> density;            // g/cm^3, when known
};

// The body of a complete design, or nothing when the request makes none (no
// --matching, no frequency or unit). Layers within `tolerance`; throws
// std::runtime_error when a face cannot be offset.
std::optional<MatchingBody> matchingBodyOf(const DesignRequest& request, const lens::Design& design, double tolerance);

// The lens's profile with the grooves cut into its matched faces.
lens::FineProfile groovedProfile(const lens::Design& design, const lens::FineProfile& profile,
                                 const std::vector<lens::Face>& faces, const lens::GrooveLayout& grooves);

}  // namespace pipeline
