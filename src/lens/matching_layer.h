// The quarter-wave matching layer as material a workshop makes: either a
// separate body on a face (the face offset along its outward normal by the
// layer's thickness), or concentric grooves a lathe cuts whose ridges and
// air make an effective medium of the layer's permittivity. Numbers in,
// sections out; nothing here reads or writes files.
//
// Coordinates as in the synthesis: z along the axis from the feed, r from the
// axis, lengths in the design's unit. "Outward" is out of the lens: towards
// the feed on the feed-side face, away from it on the radiation-side face.
#pragma once

#include <optional>
#include <vector>

#include "lens/dimensions.h"
#include "lens/face_curves.h"
#include "lens/lens_synthesis.h"

namespace lens {

// The layer on one face as a closed half-section in FineProfile form, so that
// every writer of a lens writes it too: its side nearer the feed as
// `feedFace`, its other side as `radiationFace`, both from the axis to the
// rim, the rim band the straight normal at the face's rim. One side is the
// exact face, the other its offset by `thickness` along the outward normal,
// both traced through the same radii of the given face; the radii are halved
// until the chord between neighbours stays within tolerance/2 of the offset
// curve at their middle. Nothing when a trace fails or the offset folds over
// (the face bends more sharply than 1/thickness towards the outside).
std::optional<FineProfile> layerSection(const LensRequest& request, Face face, double thickness, double tolerance);

// The volume of the solid swept by a closed half-section outline about the
// axis (Pappus): pi/3 |sum (z2 - z1)(r1^2 + r1 r2 + r2^2)| over its chords,
// the closing chord included.
double revolvedVolume(const std::vector<SectionPoint>& outline);

// Grooves whose ridges (the lens's material, permittivity eps) and gaps (air)
// stand for a layer of permittivity sqrt(eps): a fill factor f of material
// across the radius, with eps_eff = f eps + (1 - f) (the field along the
// walls, valid for periods well below the wavelength), so
// f = 1 / (sqrt(eps) + 1); the depth a quarter of the wavelength in the
// effective medium, lambda0 / (4 eps^(1/4)); the period a twelfth of the
// wavelength in the lens's material, lambda0 / (12 sqrt(eps)).
struct GrooveLayout {
  double period = 0.0;       // one ridge and one groove, across the radius
  double ridgeWidth = 0.0;   // f * period
  double grooveWidth = 0.0;  // (1 - f) * period
  double depth = 0.0;        // along the axis
};
inline constexpr double GROOVE_PERIODS_PER_WAVELENGTH = 12.0;
GrooveLayout grooveLayout(double epsilon, double wavelength);

// The radii [from, to] of the ridges from the axis out to `rim`: ridge k from
// k p to k p + w (the first a disc about the axis), the last cut at the rim.
struct Ring {
  double from = 0.0, to = 0.0;
};
std::vector<Ring> ridgeRings(const GrooveLayout& grooves, double rim);

// A face with grooves: the ridges stand `depth` beyond the face along the
// axis (the face itself is the grooves' floor), their tops the face moved
// outward along the axis, their walls cylinders about the axis. `face` is the
// face's points from the axis to the rim; the ridges' edges are put on the
// exact face (faceHeightsAt). Empty when the exact face cannot be traced.
std::vector<SectionPoint> groovedFace(const LensRequest& request, Face face, const std::vector<SectionPoint>& points,
                                      const GrooveLayout& grooves);

// The volume the ridges add: the sum over the rings of pi depth (to^2 - from^2).
double ridgeVolume(const GrooveLayout& grooves, double rim);

}  // namespace lens
