// A feed placed anywhere near the focus: one of the radiation::Feed patterns,
// its position, its phase centres and optional measured phase patterns.
//
// The feed looks along +z and is polarised along x: in its own spherical
// angles (theta from +z, phi from +x, about the feed's reference point) it
// radiates, per unit solid angle,
//   e(theta, phi) = [sqrt(P_E) cos(phi) theta_hat - sqrt(P_H) sin(phi) phi_hat] exp(j psi),
// scaled so that |e|^2 is the power per steradian. The phase psi is that of a
// point source displaced along the axis by the phase centre d(phi), blended
// between the planes, plus the measured phase where there is one:
//   psi = k d(phi) cos(theta) + phaseE(theta) cos^2(phi) + phaseH(theta) sin^2(phi),
//   d(phi) = dE cos^2(phi) + dH sin^2(phi).
// Time goes as exp(j omega t); a wave travels as exp(-j k s).
#pragma once

#include <vector>

#include "physical_optics/vectors.h"
#include "radiation/feed.h"

namespace physical_optics {

struct FeedPhase {
  std::vector<double> thetaDeg, ePlaneDeg, hPlaneDeg;  // rising theta; linear between rows, 0 when empty
};

struct FeedPlacement {
  radiation::Feed feed;
  Vec3 offset;                 // reference point from the focus, design units (z towards the lens)
  double phaseCentreE = 0.0;   // axial distance of the E-plane phase centre from the reference point, towards +z
  double phaseCentreH = 0.0;   // the H-plane's
  FeedPhase phase;             // measured phase patterns (table feeds), degrees
};

// The field per unit solid angle the feed sends along a unit direction, k the
// free-space wavenumber in radians per design unit.
CVec3 feedField(const FeedPlacement& placement, Vec3 direction, double k);

// The measured phase of a table feed (its e_plane_phase_deg and
// h_plane_phase_deg columns); empty for the analytic models and tables without.
FeedPhase phaseOf(const radiation::Feed& feed);

// Power the feed radiates over the whole sphere (the scale of |e|^2 above).
double feedPower(const radiation::FeedPattern& pattern);

}  // namespace physical_optics
