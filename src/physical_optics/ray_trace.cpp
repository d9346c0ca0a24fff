#include "physical_optics/ray_trace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "radiation/transmission.h"

namespace physical_optics {
namespace {

// The cosine in index nb of a ray at cosine ca in index na, or -1 when it cannot enter.
double refractedCosine(double na, double nb, double ca) {
  const double sine = na / nb * std::sqrt(std::max(0.0, 1.0 - ca * ca));
  return sine >= 1.0 ? -1.0 : std::sqrt(1.0 - sine * sine);
}

// Tilted admittances: n cos across the plane of incidence, n / cos in it.
struct Admittance {
  double te = 0.0, tm = 0.0;
};
Admittance admittance(double n, double c) { return {n * c, n / c}; }

double reflected(double y1, double y2) { return (y1 - y2) / (y1 + y2); }
// Power-normalised transmission of a bare face: 2 sqrt(y1 y2) / (y1 + y2), so that t^2 + r^2 = 1.
double transmitted(double y1, double y2) { return 2.0 * std::sqrt(y1 * y2) / (y1 + y2); }

// A layer of phase thickness delta between faces (1|2) and (2|3): the sum of its
// multiple reflections, t12 t23 e^{-j delta} / (1 + r12 r23 e^{-2j delta}).
Complex throughLayer(double y1, double y2, double y3, double delta) {
  const Complex turn = std::polar(1.0, -delta);
  return transmitted(y1, y2) * transmitted(y2, y3) * turn / (1.0 + reflected(y1, y2) * reflected(y2, y3) * turn * turn);
}

struct Refraction {
  Vec3 direction;
  double cosIncidence = 0.0;
  bool passes = false;
};

// Snell's law in vector form; `normal` points the way the ray goes.
Refraction refract(Vec3 d, Vec3 normal, double n1, double n2) {
  const double ci = dot(d, normal), eta = n1 / n2;
  const double sin2 = eta * eta * (1.0 - ci * ci);
  if (sin2 >= 1.0 || ci <= 0.0) return {};
  const double ct = std::sqrt(1.0 - sin2);
  return {unit(eta * d + (ct - eta * ci) * normal), ci, true};
}

// The field after a face: its part across the plane of incidence keeps its
// direction, its part in the plane turns with the ray.
CVec3 acrossFace(const CVec3& field, Vec3 d, Vec3 dt, Vec3 normal, const FaceTransmission& t) {
  Vec3 across = cross(d, normal);
  if (norm(across) < 1e-12) {
    across = cross(d, Vec3{1.0, 0.0, 0.0});  // normal incidence: any plane will do
    if (norm(across) < 1e-12) across = cross(d, Vec3{0.0, 1.0, 0.0});
  }
  across = unit(across);
  const Vec3 inPlane = cross(across, d), inPlaneAfter = cross(across, dt);
  return (t.te * dot(field, across)) * across + (t.tm * dot(field, inPlane)) * inPlaneAfter;
}

double startOn(const FaceOfRevolution& face, Vec3 origin, Vec3 d) {
  double z = 0.0, slope = 0.0;
  face.at(std::hypot(origin.x, origin.y), z, slope);
  return std::max(0.0, (z - origin.z) / d.z);
}

}  // namespace

FaceTransmission faceTransmission(double n1, double n2, double cosIncidence, bool matched) {
  const double c2 = refractedCosine(n1, n2, cosIncidence);
  if (!(cosIncidence > 0.0) || c2 < 0.0) return {};
  const Admittance y1 = admittance(n1, cosIncidence), y2 = admittance(n2, c2);
  if (!matched) return {transmitted(y1.te, y2.te), transmitted(y1.tm, y2.tm), true};
  const double nLayer = std::sqrt(n1 * n2);
  const double cLayer = refractedCosine(n1, nLayer, cosIncidence);
  const Admittance ym = admittance(nLayer, cLayer);
  const double delta = std::numbers::pi / 2.0 * cLayer;
  return {throughLayer(y1.te, ym.te, y2.te, delta), throughLayer(y1.tm, ym.tm, y2.tm, delta), true};
}

RayExit traceRay(const LensFaces& faces, const TraceSetup& setup, Vec3 origin, Vec3 d, const CVec3& field,
                 bool anyRim) {
  RayExit ray;
  if (!(d.z > 0.0)) return ray;
  const auto t1 = faces.feedFace.meet(origin, d, startOn(faces.feedFace, {0.0, 0.0, origin.z}, d));
  if (!t1) return ray;
  ray.entry = origin + *t1 * d;
  const Vec3 normal1 = faces.feedFace.normal(ray.entry);
  const Refraction in = refract(d, normal1, 1.0, faces.n);
  if (!in.passes) return ray;
  const auto t2 = faces.radiationFace.meet(ray.entry, in.direction, startOn(faces.radiationFace, ray.entry, in.direction));
  if (!t2) return ray;
  ray.exit = ray.entry + *t2 * in.direction;
  const Vec3 normal2 = faces.radiationFace.normal(ray.exit);
  const Refraction out = refract(in.direction, normal2, faces.n, 1.0);
  if (!out.passes) return ray;
  ray.direction = out.direction;
  const FaceTransmission first = faceTransmission(1.0, faces.n, in.cosIncidence, setup.matchFeedFace);
  const FaceTransmission second = faceTransmission(faces.n, 1.0, out.cosIncidence, setup.matchRadiationFace);
  double keep = 1.0;
  if (setup.lossTangent > 0.0) keep = std::sqrt(radiation::dielectricKeep(faces.n, setup.lossTangent, *t2, setup.wavelength));
  const Complex path = std::polar(keep, -setup.k * (*t1 + faces.n * *t2));
  const CVec3 inside = acrossFace(field, d, in.direction, normal1, first);
  ray.field = path * acrossFace(inside, in.direction, out.direction, normal2, second);
  const double rho1 = std::hypot(ray.entry.x, ray.entry.y), rho2 = std::hypot(ray.exit.x, ray.exit.y);
  ray.transmitted = anyRim || (rho1 <= faces.feedFace.rimRadius() && rho2 <= faces.radiationFace.rimRadius());
  return ray;
}

bool meetsLens(const LensFaces& faces, Vec3 origin, Vec3 d) {
  if (!(d.z > 0.0)) return false;
  const auto t1 = faces.feedFace.meet(origin, d, startOn(faces.feedFace, {0.0, 0.0, origin.z}, d));
  if (t1 && std::hypot((origin + *t1 * d).x, (origin + *t1 * d).y) <= faces.feedFace.rimRadius()) return true;
  // The rim band, sampled along its length.
  const double za = faces.feedFace.rimZ(), zb = faces.radiationFace.rimZ();
  const double ra = faces.feedFace.rimRadius(), rb = faces.radiationFace.rimRadius();
  constexpr int STEPS = 16;
  for (int i = 0; i <= STEPS; ++i) {
    const double s = static_cast<double>(i) / STEPS, z = za + s * (zb - za);
    const Vec3 p = origin + ((z - origin.z) / d.z) * d;
    if (z > origin.z && std::hypot(p.x, p.y) <= ra + s * (rb - ra)) return true;
  }
  return false;
}

}  // namespace physical_optics
