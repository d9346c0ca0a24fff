// Feed models: the power pattern of a feed polarised along x, in its E-plane
// (phi = 0) and its H-plane (phi = 90 deg), against the angle theta from the
// axis at the feed. The field the feed radiates is taken as
//   E(theta, phi) = sqrt(P_E(theta)) cos(phi) theta_hat - sqrt(P_H(theta)) sin(phi) phi_hat,
// the usual model of a rotationally symmetric feed, so its power over the
// sphere is pi * integral of (P_E + P_H) sin(theta) dtheta.
//
// Four models behind one interface; nothing downstream knows which it has:
//   cos-half:BW,LEVEL  cos^n(theta/2), n = -|LEVEL| / (10 log10 cos(BW/4)) (the
//                      dialogue's model; BW <= 0 is the isotropic feed)
//   cosq:BW,LEVEL      cos^q(theta) for theta <= 90 deg, nothing behind,
//                      q = LEVEL / (10 log10 cos(BW/2))
//   gauss:BW,LEVEL     LEVEL * (theta / (BW/2))^2 dB over the whole sphere
//   table:FILE.csv     theta_deg,e_plane_db,h_plane_db[,e_plane_phase_deg,
//                      h_plane_phase_deg], interpolated in dB (and degrees) by
//                      a monotone cubic (no overshoot between the rows) with no
//                      slope at the axis (the pattern is even in theta there),
//                      nothing beyond the last angle. The phases keep a null's
//                      sign reversal (a 180 deg step) and a real horn's
//                      spherical-wave error; they are the phase of the field
//                      each ray carries to the aperture.
// Double precision throughout: the patterns feed integrals whose sums of many
// small terms must be good to 0.001 dB.
#pragma once

#include <array>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace radiation {

struct PlanePower {
  double e = 0.0;  // P_E, linear power, any common scale
  double h = 0.0;  // P_H
};

// The phase of the feed's field in both planes, radians.
struct PlanePhase {
  double e = 0.0, h = 0.0;
};

class FeedPattern {
 public:
  virtual ~FeedPattern() = default;
  // Power in both planes at theta (radians, 0..pi); 0 beyond reach().
  virtual PlanePower power(double thetaRad) const = 0;
  // The angle beyond which the feed radiates nothing (pi for most models).
  virtual double reachRad() const = 0;
  // The field's phase at theta; the analytic models radiate in phase.
  virtual bool hasPhase() const { return false; }
  virtual PlanePhase phase(double /*thetaRad*/) const { return {}; }
};

// A measured or simulated pattern: theta from 0 rising strictly to at most
// 180; the phase columns are both empty or both as long as thetaDeg.
struct FeedTable {
  std::vector<double> thetaDeg, ePlaneDb, hPlaneDb;
  std::vector<double> ePlanePhaseDeg{}, hPlanePhaseDeg{};
};

struct Feed {
  std::string model;          // "cos-half", "cosq", "gauss" or "table"
  double beamwidthDeg = 0.0;  // full beamwidth (table: 0)
  double levelDb = 0.0;       // level at the beamwidth's edge (table: 0)
  double exponent = 0.0;      // n of cos-half, q of cosq (others: 0)
  std::string file;           // table: the file it came from
  std::shared_ptr<const FeedPattern> pattern;
  std::shared_ptr<const FeedTable> table{};  // table: its rows (for the physical-optics feed's phase)
  // Where the feed stands, in the design's unit: its reference point's offset
  // from the focus (x, y across the axis, z along it towards the lens), and
  // the axial distances of its E- and H-plane phase centres from that point
  // (towards the lens positive). All zero: the ideal feed at the focus.
  std::array<double, 3> offset{};
  double phaseCentreE = 0.0, phaseCentreH = 0.0;

  bool atFocus() const {
    return offset == std::array<double, 3>{} && phaseCentreE == 0.0 && phaseCentreH == 0.0;
  }
};

// A feed model as written on the command line, before a table is read:
// "cos-half:BW,LEVEL", "cosq:BW,LEVEL", "gauss:BW,LEVEL" or "table:FILE".
struct FeedText {
  std::string model;
  double beamwidthDeg = 0.0, levelDb = 0.0;
  std::string file;  // table only
};

// The model text read, or one line saying what was expected.
std::variant<FeedText, std::string> readFeedText(const std::string& text);

// A table's text (CSV, a header line of names, then rows) read, or one line
// "FILE line N: <what was expected>, got '<text>'".
std::variant<FeedTable, std::string> readFeedTable(const std::string& text, const std::string& fileName);

// The analytic models (not "table").
Feed analyticFeed(const FeedText& text);
Feed tableFeed(FeedTable table, const std::string& fileName);

// The dialogue's feed, BW,LEVEL of cos^n(theta/2) (--aperture).
Feed cosHalfFeed(double beamwidthDeg, double levelDb);

}  // namespace radiation
