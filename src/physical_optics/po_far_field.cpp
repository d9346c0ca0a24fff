/*
 * Computes a lens antenna's far field by physical optics over the radiation-side face. The
 * constructor checks the request, builds the faces, and places Gauss-Legendre rings over the face
 * radius. It then finds the feed power that falls on the lens and the spillover. For each ring it
 * traces feed rays to points round the ring, turns the exit fields into surface currents, and
 * keeps their azimuthal Fourier modes. cone sums the modes with Bessel functions, adds the direct
 * feed field outside the lens's shadow when spillover is asked for, and scales the result by the
 * radiated power, which needs both the currents and the spillover.
 */
#include "physical_optics/po_far_field.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

#include "physical_optics/bessel.h"

namespace physical_optics {
namespace {

constexpr double PI = std::numbers::pi;

// Gauss-Legendre nodes and weights of order 8 on [-1, 1].
constexpr double GL_NODE[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
                               0.1834346424956498,  0.5255324099163290,  0.7966664774136267,  0.9602898564975363};
constexpr double GL_WEIGHT[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
                                 0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};

constexpr int COMPONENTS = 6;  // J x, y, z, then M x, y, z

// Runs work(index) for index in [0, count) on `threads` threads, interleaved.
template <class Work>
void shareOut(std::size_t count, int threads, Work work) {
  // The thread count is held between 1 and count; a count of 0 runs nothing, with no threads
  // started.
  const std::size_t T = std::max<std::size_t>(1, std::min<std::size_t>(static_cast<std::size_t>(std::max(1, threads)), count));
  if (T == 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < T; ++t) {
    // Thread t takes indexes t, t + T, and so on. Each call must write only its own results, as
    // ringCurrents does with its own ring's modes and power slot.
    pool.emplace_back([&, t] {
      for (std::size_t i = t; i < count; i += T) work(i);
    });
  }
  for (auto& thread : pool) thread.join();
}

// The ray through the point (a, b) of the plane z = 1 in front of its origin.
Vec3 coneDirection(double a, double b) { return unit({a, b, 1.0}); }

// The feed ray that leaves the radiation-side face at a grid point, found by
// Newton's method on its direction (a, b, 1); the Jacobian of the map from
// (a, b) to the face point is the ray tube's spread.
struct Reached {
  bool found = false;
  double a = 0.0, b = 0.0, jacobian = 0.0;
};

// Why a feed's placement cannot be used, or empty.
std::string placementProblem(const FeedPlacement& feed) {
  for (double v : {feed.offset.x, feed.offset.y, feed.offset.z, feed.phaseCentreE, feed.phaseCentreH}) {
    if (!std::isfinite(v)) return "a finite feed offset and phase centres are expected";
  }
  const FeedPhase& phase = feed.phase;
  if (phase.ePlaneDeg.size() != phase.thetaDeg.size() || phase.hPlaneDeg.size() != phase.thetaDeg.size()) {
    return "a phase pattern with one E- and one H-plane phase for each angle is expected";
  }
  for (std::size_t i = 1; i < phase.thetaDeg.size(); ++i) {
    // The angles must rise strictly; a repeated angle is refused.
    if (!(phase.thetaDeg[i] > phase.thetaDeg[i - 1])) return "a phase pattern whose angles rise is expected";
  }
  return "";
}

}  // namespace

struct PoFarField::Data {
  std::string problem;
  PoRequest request;
  LensFaces faces;
  TraceSetup setup;
  PoPowers powers;
  double k = 0.0;
  int maxMode = 0;  // M: modes -M..M
  std::vector<double> rho, z, weight;
  // Fourier modes of the six current components, [ring][mode + M][component].
  std::vector<Complex> modes;
  std::vector<double> shadowTheta;  // the shadow's edge at azimuths 2 pi i / size (feed's angles)

  // Layout example: M = 2 gives 5 modes, so ring 1, mode -2, component 3 sits at (1*5 + 0)*6 + 3 =
  // 33.
  Complex& mode(std::size_t ring, int m, int c) {
    return modes[(ring * (2 * maxMode + 1) + static_cast<std::size_t>(m + maxMode)) * COMPONENTS + c];
  }

  void radialNodes();
  void currents();
  void ringCurrents(std::size_t ring, int azimuths, double& power);
  void shadowAndSpillover();
  bool inShadow(Vec3 direction) const;
};

void PoFarField::Data::radialNodes() {
  const double rim = faces.radiationFace.rimRadius();
  // Panels of eight nodes each, giving about nodesPerWavelength nodes per wavelength of radius and
  // at least two panels: a rim of 10 wavelengths at 16 per wavelength gives 20 panels and 160
  // rings.
  const int panels = std::max(2, static_cast<int>(std::ceil(rim / request.wavelength * request.nodesPerWavelength / 8.0)));
  const double width = rim / panels;
  for (int p = 0; p < panels; ++p) {
    for (int g = 0; g < 8; ++g) {
      // Maps a node in [-1, 1] into panel p; the half-width below is the Jacobian of that map.
      const double r = width * (p + 0.5 + 0.5 * GL_NODE[g]);
      double zr = 0.0, slope = 0.0;
      faces.radiationFace.at(r, zr, slope);
      rho.push_back(r);
      z.push_back(zr);
      // Surface element over d rho d phi: rho / |n_z| = rho sqrt(1 + slope^2).
      weight.push_back(0.5 * width * GL_WEIGHT[g] * r * std::sqrt(1.0 + slope * slope));
    }
  }
}


void PoFarField::Data::ringCurrents(std::size_t ring, int azimuths, double& power) {
  const Vec3 feedAt = request.feed.offset;
  const CVec3 none{};
  // Traced with a zero field, since only where the ray leaves and whether it is transmitted are
  // used.
  const auto exitAt = [&](double a, double b, bool& ok) {
    const RayExit ray = traceRay(faces, setup, feedAt, coneDirection(a, b), none, true);
    ok = ray.transmitted;
    return ray.exit;
  };
  const double r = rho[ring], tolerance = 1e-11 * faces.radiationFace.rimRadius();
  std::vector<CVec3> current(2 * static_cast<std::size_t>(azimuths));
  // The map's Jacobian, by forward differences; false when a ray fails.
  constexpr double H = 1e-7;
  // jac holds, row by row, dx/da, dx/db, dy/da, dy/db at (a, b).
  const auto jacobianAt = [&](double a, double b, Vec3 x0, double (&jac)[4]) {
    bool okA = false, okB = false;
    const Vec3 xa = exitAt(a + H, b, okA), xb = exitAt(a, b + H, okB);
    jac[0] = (xa.x - x0.x) / H, jac[1] = (xb.x - x0.x) / H, jac[2] = (xa.y - x0.y) / H, jac[3] = (xb.y - x0.y) / H;
    return okA && okB;
  };
  // The solution at one azimuth seeds the next, so Newton usually starts a small turn away from
  // the answer.
  Reached previous;
  double jac[4] = {};
  bool haveJacobian = false;
  for (int j = 0; j < azimuths; ++j) {
    const double phi = 2.0 * PI * j / azimuths;
    const double tx = r * std::cos(phi), ty = r * std::sin(phi);
    Reached reached;
    double a = previous.a, b = previous.b;
    // With no neighbour, the seed is the design ray: the feed-face point at this azimuth whose ray
    // exits at radius r, seen from the feed.
    if (!previous.found) {
      const double entry = faces.entryRadiusFor(r);
      double zEntry = 0.0, slope = 0.0;
      faces.feedFace.at(entry, zEntry, slope);
      const Vec3 d = Vec3{entry * std::cos(phi), entry * std::sin(phi), zEntry} - feedAt;
      a = d.x / d.z;
      b = d.y / d.z;
      haveJacobian = false;
    }
    // Newton's method with the Jacobian of the neighbour (or the last one
    // found), fresh again whenever a step fails to shrink the miss.
    bool ok = false;
    Vec3 x = exitAt(a, b, ok);
    // A failed first trace leaves ok false, so the loop is skipped and the point counts as not
    // reached.
    double miss = ok ? std::hypot(x.x - tx, x.y - ty) : 0.0;
    for (int iteration = 0; ok && miss > tolerance && iteration < 30; ++iteration) {
      bool fresh = false;
      if (!haveJacobian) {
        if (!jacobianAt(a, b, x, jac)) break;
        haveJacobian = fresh = true;
      }
      const double det = jac[0] * jac[3] - jac[1] * jac[2];
      if (det == 0.0) break;
      const double rx = x.x - tx, ry = x.y - ty;
      // Newton step: the 2x2 inverse of jac applied to the miss (rx, ry), negated.
      double da = -(jac[3] * rx - jac[1] * ry) / det, db = -(-jac[2] * rx + jac[0] * ry) / det;
      const double size = std::hypot(da, db);
      // The step is held to length 0.2 in (a, b): a step of (0.3, 0.4), length 0.5, becomes (0.12,
      // 0.16).
      if (size > 0.2) {
        da *= 0.2 / size;
        db *= 0.2 / size;
      }
      bool stepOk = false;
      const Vec3 next = exitAt(a + da, b + db, stepOk);
      const double nextMiss = stepOk ? std::hypot(next.x - tx, next.y - ty) : miss;
      if (!stepOk || nextMiss >= miss) {
        if (fresh) break;      // not even a fresh Jacobian shrinks the miss
        haveJacobian = false;  // an old one led astray: take a fresh one here
        continue;
      }
      a += da;
      b += db;
      x = next;
      miss = nextMiss;
    }
    // The Jacobian is refreshed at the solution; its determinant is the area ratio dx dy / da db
    // of the ray tube.
    if (ok && miss <= tolerance && jacobianAt(a, b, x, jac)) {
      haveJacobian = true;
      reached = {true, a, b, std::fabs(jac[0] * jac[3] - jac[1] * jac[2])};
    } else {
      haveJacobian = false;
    }
    // A failure clears previous, so the next azimuth reseeds from the design ray.
    previous = reached;
    CVec3 electric{}, magnetic{};
    if (reached.found) {
      const Vec3 d = coneDirection(reached.a, reached.b);
      // Traced again, now carrying the feed's field along the ray.
      const RayExit ray = traceRay(faces, setup, feedAt, d, feedField(request.feed, d, k));
      if (ray.transmitted) {
        const Vec3 normal = faces.radiationFace.normal(ray.exit);
        const double cosAlpha = dot(ray.direction, normal);
        // cone = 1 + a^2 + b^2 is 1 / cos^2 of the ray's angle from the axis.
        const double cone = 1.0 + reached.a * reached.a + reached.b * reached.b;
        // |E|^2 cos(alpha) dS = |e|^2 dOmega, dS = dx dy / n_z, dOmega = da db / cone^1.5.
        const double spread = normal.z / (cone * std::sqrt(cone) * cosAlpha * reached.jacobian);
        const CVec3 e = std::sqrt(spread) * ray.field;
        const CVec3 h = cross(ray.direction, e);
        // Electric current n x H and magnetic current E x n. H is taken as direction x E, the
        // local plane-wave relation with the impedance scaled out.
        electric = cross(normal, h);
        magnetic = cross(e, normal);
        // Power through this patch: |E|^2 cos(alpha) times the ring weight and the azimuth step.
        power += weight[ring] * (2.0 * PI / azimuths) * squaredNorm(e) * cosAlpha;
      }
    }
    current[2 * j + 0] = electric;
    current[2 * j + 1] = magnetic;
  }
  // The azimuthal Fourier modes, sum_j c_j exp(-j m phi_j) dphi.
  const double dphi = 2.0 * PI / azimuths;
  std::vector<Complex> turn(static_cast<std::size_t>(azimuths));
  // turn[q] is dphi exp(-2 pi j q / N). For mode m at sample j the phase index is (m j) mod N, so
  // q advances by m mod N: with N = 8 and m = -3 it steps by 5.
  for (int q = 0; q < azimuths; ++q) turn[q] = std::polar(dphi, -2.0 * PI * q / azimuths);
  for (int mm = -maxMode; mm <= maxMode; ++mm) {
    Complex sum[COMPONENTS] = {};
    const int step = ((mm % azimuths) + azimuths) % azimuths;
    int q = 0;
    for (int jj = 0; jj < azimuths; ++jj, q = (q + step) % azimuths) {
      const CVec3& cj = current[2 * jj];
      const CVec3& cm = current[2 * jj + 1];
      const Complex t = turn[q];
      sum[0] += t * cj.x, sum[1] += t * cj.y, sum[2] += t * cj.z;
      sum[3] += t * cm.x, sum[4] += t * cm.y, sum[5] += t * cm.z;
    }
    // The ring's quadrature weight is folded into every stored mode.
    for (int c = 0; c < COMPONENTS; ++c) mode(ring, mm, c) = sum[c] * weight[ring];
  }
}

void PoFarField::Data::currents() {
  const double kRim = k * faces.radiationFace.rimRadius();
  // J_m(k rho sin theta) is negligible once m passes its argument by a few cube roots of it, and
  // that argument never exceeds kRim; kRim = 100 gives ceil(147.1) = 148.
  maxMode = static_cast<int>(std::ceil(kRim + 8.0 * std::cbrt(kRim) + 10.0));
  // Modes -M..M need at least 2M + 1 samples; with 4M + 8, only content at 3M + 8 or above folds
  // onto a kept mode.
  const int azimuths = 4 * maxMode + 8;
  modes.assign(rho.size() * (2 * static_cast<std::size_t>(maxMode) + 1) * COMPONENTS, Complex{});
  std::vector<double> ringPower(rho.size(), 0.0);
  // Each ring writes its own power slot, and the slots are summed after every thread has joined.
  shareOut(rho.size(), request.threads, [&](std::size_t ring) { ringCurrents(ring, azimuths, ringPower[ring]); });
  for (double p : ringPower) powers.transmitted += p;
}

bool PoFarField::Data::inShadow(Vec3 direction) const { return meetsLens(faces, request.feed.offset, direction); }

void PoFarField::Data::shadowAndSpillover() {
  const radiation::FeedPattern& pattern = *request.feed.feed.pattern;
  powers.feed = feedPower(pattern);
  // The shadow's edge in the feed's angles at each azimuth, by bisection
  // (the shadow is taken to hold the axis and to be star-shaped about it).
  constexpr int AZIMUTHS = 256, PANELS = 64;
  // 256 azimuths, each set half a step off 0; 64 panels of eight nodes each in theta.
  shadowTheta.resize(AZIMUTHS);
  double onLens = 0.0;
  for (int i = 0; i < AZIMUTHS; ++i) {
    const double phi = 2.0 * PI * (i + 0.5) / AZIMUTHS;
    double low = 0.0, high = PI / 2.0;
    // If a direction next to the axis is not in shadow, the edge is set to 0 and nothing is
    // counted on the lens at that azimuth.
    if (!inShadow(direction(1e-9, phi))) high = 0.0;
    for (int step = 0; step < 50 && high > 0.0; ++step) {
      const double middle = 0.5 * (low + high);
      (inShadow(direction(middle, phi)) ? low : high) = middle;
    }
    shadowTheta[i] = low;
    // The power per steradian blends the E- and H-plane powers by cos^2 and sin^2 of phi, matching
    // |e|^2 of the feed's field.
    const double c2 = std::pow(std::cos(phi), 2), s2 = 1.0 - c2;
    const double width = low / PANELS;
    double sum = 0.0;
    for (int p = 0; p < PANELS; ++p) {
      for (int g = 0; g < 8; ++g) {
        const double theta = width * (p + 0.5 + 0.5 * GL_NODE[g]);
        const radiation::PlanePower power = pattern.power(theta);
        // The sin(theta) factor is the solid-angle element.
        sum += 0.5 * width * GL_WEIGHT[g] * (power.e * c2 + power.h * s2) * std::sin(theta);
      }
    }
    onLens += sum * 2.0 * PI / AZIMUTHS;
  }
  powers.onLens = onLens;
  // Clamped so that quadrature error cannot report negative spillover.
  powers.spillover = std::max(0.0, powers.feed - onLens);
}

PoFarField::PoFarField(const PoRequest& request) : data_(std::make_unique<Data>()) {
  Data& d = *data_;
  d.request = request;
  // Written as a negated test so that NaN is refused as well.
  if (!(request.wavelength > 0.0)) {
    d.problem = "a wavelength above 0 is expected";
    return;
  }
  if (!request.feed.feed.pattern) {
    d.problem = "the feed needs a pattern";
    return;
  }
  if (!(request.lossTangent >= 0.0)) {
    d.problem = "a loss tangent of 0 or more is expected";
    return;
  }
  if (const std::string problem = placementProblem(request.feed); !problem.empty()) {
    d.problem = problem;
    return;
  }
  LensFacesOrProblem faces = lensFaces(request.lens);
  if (!faces.problem.empty()) {
    d.problem = faces.problem;
    return;
  }
  d.faces = std::move(faces.faces);
  d.k = 2.0 * PI / request.wavelength;
  const bool inner = request.matching == radiation::Matching::Inner || request.matching == radiation::Matching::Both;
  const bool outer = request.matching == radiation::Matching::Outer || request.matching == radiation::Matching::Both;
  d.setup = {d.k, request.wavelength, request.lossTangent, inner, outer};
  d.radialNodes();
  d.shadowAndSpillover();
  d.currents();
  // The radiated power sets the directivity scale; spillover is counted only when the direct feed
  // field joins the pattern.
  d.powers.radiated = d.powers.transmitted + (request.withSpillover ? d.powers.spillover : 0.0);
  if (!(d.powers.radiated > 0.0)) d.problem = "no power leaves the lens";
}

PoFarField::~PoFarField() = default;
PoFarField::PoFarField(PoFarField&&) noexcept = default;

const std::string& PoFarField::problem() const { return data_->problem; }
const PoPowers& PoFarField::powers() const { return data_->powers; }
const LensFaces& PoFarField::faces() const { return data_->faces; }
double PoFarField::wavelength() const { return data_->request.wavelength; }
double PoFarField::apertureDiameter() const { return 2.0 * data_->faces.radiationFace.rimRadius(); }

FarFieldValue PoFarField::at(double thetaRad, double phiRad) const { return cone(thetaRad, {phiRad}).front(); }

std::vector<FarFieldValue> PoFarField::cone(double theta, const std::vector<double>& phiRad) const {
  // A cut's negative angles are the same directions on the far side of the axis.
  std::vector<double> phis = phiRad;
  // theta and -theta at phi name the same direction as theta at phi + pi.
  if (theta < 0.0) {
    theta = -theta;
    for (double& phi : phis) phi += PI;
  }
  Data& d = *data_;
  const int M = d.maxMode;
  const std::size_t modeCount = 2 * static_cast<std::size_t>(M) + 1;
  // G_c,m = j^m sum_i exp(jk cos(theta) z_i) J_m(k rho_i sin(theta)) C_c,i,m.
  std::vector<Complex> g(modeCount * COMPONENTS, Complex{});
  std::vector<double> bessel(static_cast<std::size_t>(M) + 1);
  const double st = std::sin(theta), ct = std::cos(theta);
  for (std::size_t i = 0; i < d.rho.size(); ++i) {
    // Fills bessel[0..M] at this ring's argument; the mode loop reads them as J_|m|.
    besselRow(d.k * d.rho[i] * st, M, bessel.data());
    const Complex axial = std::polar(1.0, d.k * ct * d.z[i]);
    const Complex* row = &d.modes[i * modeCount * COMPONENTS];
    for (int m = -M; m <= M; ++m) {
      // J_-m = (-1)^m J_m.
      const double jm = (m < 0 && (m % 2 != 0)) ? -bessel[static_cast<std::size_t>(-m)] : bessel[static_cast<std::size_t>(std::abs(m))];
      // Skips zero terms, for example every m other than 0 on the axis, where the argument is 0.
      if (jm == 0.0) continue;
      const Complex factor = axial * jm;
      const std::size_t at = static_cast<std::size_t>(m + M) * COMPONENTS;
      for (int c = 0; c < COMPONENTS; ++c) g[at + c] += factor * row[at + c];
    }
  }
  // j^m
  for (int m = -M; m <= M; ++m) {
    static constexpr Complex POWERS[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // j^m repeats every four; the remainder mapping sends m = -1 to index 3, giving -j.
    const Complex jm = POWERS[((m % 4) + 4) % 4];
    for (int c = 0; c < COMPONENTS; ++c) g[static_cast<std::size_t>(m + M) * COMPONENTS + c] *= jm;
  }
  // |value|^2 then equals 4 pi times the power per steradian over the radiated power, that is, the
  // directivity.
  const double scale = std::sqrt(4.0 * PI / d.powers.radiated);
  std::vector<FarFieldValue> values;
  values.reserve(phis.size());
  for (double phi : phis) {
    Complex sum[COMPONENTS] = {};
    const Complex step = std::polar(1.0, phi);
    // turn starts at exp(-j M phi) and gains exp(j phi) per mode, giving exp(j m phi) in storage
    // order from -M to M.
    Complex turn = std::polar(1.0, -M * phi);
    for (std::size_t m = 0; m < modeCount; ++m, turn *= step) {
      for (int c = 0; c < COMPONENTS; ++c) sum[c] += turn * g[m * COMPONENTS + c];
    }
    const Vec3 r = direction(theta, phi);
    const CVec3 N{sum[0], sum[1], sum[2]}, L{sum[3], sum[4], sum[5]};
    // The far field of the currents: -jk/(4 pi) times the part of N transverse to r, minus r x L.
    CVec3 F = Complex(0.0, -d.k / (4.0 * PI)) * (N - dot(N, r) * r - cross(r, L));
    if (d.request.withSpillover && !d.inShadow(r)) {
      // The direct feed field, phased by exp(jk r.offset) for a source moved by offset under the
      // exp(-jks) convention.
      F = F + std::polar(1.0, d.k * dot(r, d.request.feed.offset)) * feedField(d.request.feed, r, d.k);
    }
    // Co- and cross-polar unit vectors for an x-polarised feed in Ludwig's third definition.
    const Vec3 co = std::cos(phi) * thetaUnit(theta, phi) - std::sin(phi) * phiUnit(phi);
    const Vec3 cr = std::sin(phi) * thetaUnit(theta, phi) + std::cos(phi) * phiUnit(phi);
    values.push_back({scale * dot(F, co), scale * dot(F, cr)});
  }
  return values;
}

PatternGrid patternGrid(const PoFarField& field, const std::vector<double>& thetaDeg, const std::vector<double>& phiDeg,
                        int threads) {
  // Values are stored row by row, one theta row after another.
  PatternGrid grid{thetaDeg, phiDeg, std::vector<FarFieldValue>(thetaDeg.size() * phiDeg.size())};
  std::vector<double> phis;
  for (double p : phiDeg) phis.push_back(p * PI / 180.0);
  // Each row is one independent cone, written to its own range of values, so rows can run on
  // separate threads.
  shareOut(thetaDeg.size(), threads, [&](std::size_t row) {
    const auto values = field.cone(thetaDeg[row] * PI / 180.0, phis);
    std::copy(values.begin(), values.end(), grid.values.begin() + static_cast<std::ptrdiff_t>(row * phis.size()));
  });
  return grid;
}

// Zero or negative directivity reads as -200 dBi rather than as an infinite logarithm.
double toDbi(double directivity) { return directivity > 0.0 ? 10.0 * std::log10(directivity) : -200.0; }

}  // namespace physical_optics
