// The far field of a lens of revolution fed from anywhere near its focus, by
// physical optics on its radiation-side face:
//   1. each point of a polar grid on that face (composite Gauss-Legendre in
//      radius, even in azimuth) is reached by the feed ray that leaves there,
//      found by Newton's method on the 3D ray trace (ray_trace.h);
//   2. the ray's field, normalised to power, becomes the field on the face
//      through its ray tube: |E|^2 cos(alpha) dS = |e|^2 dOmega, the tube's
//      area taken from the divergence of neighbouring rays (the Jacobian of
//      the map from feed direction to face point), so the power in each tube
//      is conserved;
//   3. the field gives the equivalent currents J = n x H, M = -n x E on the
//      face (H = s x E in units where the free-space impedance is 1), and the
//      far field F = -jk/(4 pi) [N - (N.r) r - r x L], N and L the currents'
//      integrals with exp(jk r.x'); the azimuthal integral is done in
//      Fourier modes (Jacobi-Anger), so each direction costs a sum over modes;
//   4. the feed's own radiation is added in every direction outside the lens's
//      shadow (the directions whose rays from the feed meet the lens).
// The directivity is 4 pi |F|^2 over the radiated power: the power through the
// radiation-side face (the flux of the field on it) plus the feed's power
// outside the shadow, i.e. the feed's power less what the faces reflect, the
// dielectric absorbs, total internal reflection and the rim band take.
// Co- and cross-polar components are Ludwig's third definition for a feed
// polarised along x. Numbers in, values out; no files, no printing.
//
// Double precision throughout: phases along paths of hundreds of wavelengths
// must stay good to 1e-4 rad, and sidelobes 40 dB down are sums of many large
// terms that cancel.
#pragma once

#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "lens/lens_synthesis.h"
#include "physical_optics/feed_source.h"
#include "physical_optics/lens_faces.h"
#include "physical_optics/ray_trace.h"
#include "radiation/analysis.h"

namespace physical_optics {

struct PoRequest {
  lens::LensRequest lens;
  FeedPlacement feed;
  double wavelength = 0.0;  // free-space wavelength, design units
  double lossTangent = 0.0;
  radiation::Matching matching = radiation::Matching::None;
  bool withSpillover = true;        // add the feed's own radiation outside the shadow
  double nodesPerWavelength = 8.0;  // radial quadrature nodes per wavelength of the face's radius
  int threads = 1;                  // threads for the currents and for grids
};

// One direction's field: co- and cross-polar amplitudes whose squared moduli
// are the directivities (linear) of each component.
struct FarFieldValue {
  Complex co, cross;
  double directivity() const { return std::norm(co) + std::norm(cross); }
};

struct PoPowers {
  double feed = 0.0;         // the feed's power over the whole sphere
  double onLens = 0.0;       // its power inside the shadow
  double transmitted = 0.0;  // through the radiation-side face
  double spillover = 0.0;    // outside the shadow (counted when withSpillover)
  double radiated = 0.0;     // what the directivity is normalised by
};

class PoFarField {
 public:
  // The far field of a request whose lens, feed and wavelength are complete;
  // problem() says why not otherwise.
  explicit PoFarField(const PoRequest& request);
  ~PoFarField();
  PoFarField(PoFarField&&) noexcept;

  const std::string& problem() const;
  const PoPowers& powers() const;
  const LensFaces& faces() const;
  double wavelength() const;
  double apertureDiameter() const;  // twice the radiation-side face's rim radius

  FarFieldValue at(double thetaRad, double phiRad) const;
  // One cone of directions: theta fixed, the given azimuths (a negative theta
  // is the direction -theta at phi + 180 deg, as a cut through the axis reads).
  std::vector<FarFieldValue> cone(double thetaRad, const std::vector<double>& phiRad) const;

 private:
  struct Data;
  std::unique_ptr<Data> data_;
};

// The far field on a grid: rows of theta, columns of phi (degrees), row-major,
// the rows shared among `threads` threads.
struct PatternGrid {
  std::vector<double> thetaDeg, phiDeg;
  std::vector<FarFieldValue> values;  // thetaDeg.size() x phiDeg.size()
  const FarFieldValue& at(std::size_t row, std::size_t column) const { return values[row * phiDeg.size() + column]; }
};
PatternGrid patternGrid(const PoFarField& field, const std::vector<double>& thetaDeg, const std::vector<double>& phiDeg,
                        int threads = 1);

double toDbi(double directivity);

}  // namespace physical_optics
