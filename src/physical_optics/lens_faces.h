// The two faces of a lens of revolution as exact surfaces z = f(rho), from the
// double-precision synthesis: a dense set of face points, each with the slope
// Snell's law gives it there (the design turns every feed ray into a ray along
// the axis), joined by cubic Hermite pieces, so the surface is good to the
// fourth power of the spacing. Coordinates as in the synthesis: the focus at
// the origin, z along the axis towards the radiation side, lengths in the
// design's unit. Numbers in, values out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lens/lens_synthesis.h"
#include "physical_optics/vectors.h"

namespace physical_optics {

// One face: z(rho) on rho in [0, rimRadius()], continued beyond the rim along
// the rim's tangent (so that a search may step past it and come back).
class FaceOfRevolution {
 public:
  FaceOfRevolution() = default;
  FaceOfRevolution(std::vector<double> rho, std::vector<double> z, std::vector<double> slope);

  double rimRadius() const { return rho_.back(); }
  double rimZ() const { return z_.back(); }
  // Height and slope dz/drho at rho >= 0.
  void at(double rho, double& z, double& slope) const;
  // Unit normal at a point of the face, pointing towards +z.
  Vec3 normal(Vec3 point) const;
  // The parameter t >= 0 where origin + t direction meets the face, searched by
  // Newton's method from tStart; none when the search does not settle.
  std::optional<double> meet(Vec3 origin, Vec3 direction, double tStart) const;

 private:
  std::vector<double> rho_, z_, slope_;
};

struct LensFaces {
  FaceOfRevolution feedFace, radiationFace;
  double n = 0.0;  // refractive index
  // The design's rays from the focus: radius on each face, from the axis out.
  std::vector<double> entryRho, exitRho;
  // The feed-side radius of the design's ray that leaves at exitRadius (linear between rays).
  double entryRadiusFor(double exitRadius) const;
};

// The faces of a complete design, or why there are none.
struct LensFacesOrProblem {
  LensFaces faces;
  std::string problem;
};
LensFacesOrProblem lensFaces(const lens::LensRequest& request, int samples = 4097);

}  // namespace physical_optics
