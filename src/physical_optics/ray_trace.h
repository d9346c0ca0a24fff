// A ray from the feed through both faces of the lens, in three dimensions:
// Snell's law in vector form at each face, the field split into its parts
// across (TE) and in (TM) the ray's own plane of incidence there, each
// carried by its complex transmission coefficient, the dielectric loss along
// the path inside, and the phase of the whole optical path. Total internal
// reflection carries nothing. Numbers in, values out.
#pragma once

#include "physical_optics/lens_faces.h"
#include "physical_optics/vectors.h"

namespace physical_optics {

// Complex amplitude transmission of one face, normalised to power (|t|^2 is the
// share of the power of that part carried on by the ray tube), for the field
// across (te) and in (tm) the plane of incidence.
struct FaceTransmission {
  Complex te, tm;
  bool passes = false;  // false beyond the critical angle
};

// A bare face between indices n1 (the ray's side) and n2; with `matched`, a
// lossless layer of index sqrt(n1 n2), a quarter of its wavelength thick at
// normal incidence, whose phase (pi/2) cos(theta_layer) is kept.
FaceTransmission faceTransmission(double n1, double n2, double cosIncidence, bool matched);

struct TraceSetup {
  double k = 0.0;            // free-space wavenumber, radians per design unit
  double wavelength = 0.0;   // design units
  double lossTangent = 0.0;
  bool matchFeedFace = false, matchRadiationFace = false;
};

struct RayExit {
  bool transmitted = false;   // met both faces within their rims and left the lens
  Vec3 entry, exit;           // points on the feed-side and radiation-side faces
  Vec3 direction;             // unit direction after the radiation-side face
  CVec3 field;                // the ray's field, normalised to power, with the phase of the whole path
};

// The ray from `origin` along the unit `direction` carrying `field`
// (per unit solid angle at the feed). Rims are not enforced when `anyRim`
// (a search may step past them); `transmitted` then says only that it left.
RayExit traceRay(const LensFaces& faces, const TraceSetup& setup, Vec3 origin, Vec3 direction, const CVec3& field,
                 bool anyRim = false);

// True when the ray from `origin` along `direction` meets the feed-side face
// within its rim, or the rim band between the two faces' rims (taken as the
// cone through both rims): the lens's shadow as the feed sees it.
bool meetsLens(const LensFaces& faces, Vec3 origin, Vec3 direction);

}  // namespace physical_optics
