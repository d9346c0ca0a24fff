// The physical-optics far field against what an antenna engineer can check
// without it: the aperture integral of the focused lens (radiation::farField),
// the textbook loss of a quadratic phase error for an axial defocus, the beam
// deviation of a lateral offset from Fermat's principle on the hyperbolic
// lens, mirror symmetry, and the feed's own level beyond the lens's shadow.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <variant>

#include "physical_optics/pattern_figures.h"
#include "physical_optics/po_far_field.h"
#include "radiation/design_patterns.h"

namespace {

using namespace physical_optics;
constexpr double PI = std::numbers::pi;
constexpr double DEG = PI / 180.0;

radiation::Feed feedOf(const char* text) {
  return radiation::analyticFeed(std::get<radiation::FeedText>(radiation::readFeedText(text)));
}

// A lens with a flat feed-side face, the given face's radius R and the focus
// 5R/3 from its rim, in a unit where the wavelength is 1.
lens::LensRequest flatFeedFace(double radius) {
  lens::LensRequest request;
  request.epsilon = 2.5;
  request.radius = radius;
  request.edgeDistance = radius * 5.0 / 3.0;
  request.edgeThickness = 1.0;
  return request;
}

// A flat radiation-side face: the feed-side face is then the hyperbola
// r(theta) = (n - 1) F / (n cos theta - 1) about the focus.
lens::LensRequest hyperbolic(double radius, double edgeDistance) {
  lens::LensRequest request;
  request.side = lens::Side::Outer;
  request.epsilon = 2.5;
  request.radius = radius;
  request.edgeDistance = edgeDistance;
  request.edgeThickness = 1.0;
  return request;
}

PoRequest poRequest(const lens::LensRequest& lens, const char* feed, Vec3 offset = {}) {
  PoRequest request;
  request.lens = lens;
  request.feed.feed = feedOf(feed);
  request.feed.offset = offset;
  request.wavelength = 1.0;
  request.withSpillover = false;
  return request;
}

double dbi(const PoFarField& field, double thetaDeg, double phiDeg) {
  return toDbi(field.at(thetaDeg * DEG, phiDeg * DEG).directivity());
}

TEST(PoFarField, FocusedFeedReproducesTheApertureIntegral) {
  // The plane integral with its Huygens obliquity and the currents on the
  // curved face are the same integral on the axis; across the main beam
  // they agree to well within 0.05 dB at every size.
  for (double radius : {15.0, 7.0, 1.5}) {
    const lens::LensRequest lens = flatFeedFace(radius);
    radiation::AnalysisRequest analysis;
    analysis.feeds.push_back(feedOf("cosq:60,-10"));
    analysis.frequencyGHz = 29.9792458;  // 1 cm
    analysis.metresPerUnit = 0.01;
    const auto patterns = radiation::designPatterns(lens, analysis, 0.25);
    const radiation::FarField& plane = patterns.feeds.at(0);
    const PoFarField po(poRequest(lens, "cosq:60,-10"));
    ASSERT_EQ(po.problem(), "");
    EXPECT_NEAR(dbi(po, 0.0, 0.0), plane.figures.directivityDbi, 0.05) << plane.figures.apertureDiameter;
    const double peak = plane.figures.directivityDbi;
    for (std::size_t i = 0; i < plane.cuts.thetaDeg.size() && plane.cuts.ePlaneDbi[i] > peak - 3.0; ++i) {
      EXPECT_NEAR(dbi(po, plane.cuts.thetaDeg[i], 0.0), plane.cuts.ePlaneDbi[i], 0.05) << radius;
      EXPECT_NEAR(dbi(po, plane.cuts.thetaDeg[i], 90.0), plane.cuts.hPlaneDbi[i], 0.05) << radius;
    }
  }
}

TEST(PoFarField, AxialDefocusCostsTheQuadraticPhaseErrorLoss) {
  // A nearly uniform, in-phase aperture; moving the feed by delta along the
  // axis adds the phase k delta (1 - cos theta), beta = k delta (1 - cos
  // theta_edge) at the rim. For a quadratic error across a uniform aperture
  // the loss is |int_0^1 exp(j beta t) dt|^2 = (sin(beta/2) / (beta/2))^2.
  // The mean of the losses at +delta and -delta leaves out the first-order
  // change of the illumination as the feed nears or leaves the lens.
  const lens::LensRequest lens = hyperbolic(10.0, 27.0);
  const double edge = lens::traceSample(lens, lens.radius).sample.feedAngle;
  const PoFarField focused(poRequest(lens, "gauss:60,-0.5"));
  const double inFocus = focused.at(0.0, 0.0).directivity();
  for (double delta : {2.0, 3.0}) {
    const PoFarField nearer(poRequest(lens, "gauss:60,-0.5", {0.0, 0.0, delta}));
    const PoFarField farther(poRequest(lens, "gauss:60,-0.5", {0.0, 0.0, -delta}));
    const double loss = (toDbi(nearer.at(0.0, 0.0).directivity() / inFocus) +
                         toDbi(farther.at(0.0, 0.0).directivity() / inFocus)) / 2.0;
    const double beta = 2.0 * PI * delta * (1.0 - std::cos(edge));
    const double textbook = 20.0 * std::log10(std::sin(beta / 2.0) / (beta / 2.0));
    EXPECT_NEAR(loss, textbook, 0.05) << "delta " << delta << " beta " << beta;
  }
}

// The beam's angle on the cut phi = 180 deg, by golden-section search.
double peakAngleDeg(const PoFarField& field, double lowDeg, double highDeg) {
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  double a = lowDeg, b = highDeg;
  while (b - a > 1e-5) {
    const double c = b - ratio * (b - a), d = a + ratio * (b - a);
    (dbi(field, c, 180.0) > dbi(field, d, 180.0) ? b : a) = (dbi(field, c, 180.0) > dbi(field, d, 180.0) ? d : c);
  }
  return (a + b) / 2.0;
}

TEST(PoFarField, LateralOffsetSteersByTheBeamDeviationFactor) {
  // Fermat's principle: a feed moved by d across the axis changes the path to
  // an aperture point by -d sin(theta) cos(phi), theta the ray's angle at the
  // focus, so the aperture gains the phase k d sin(theta(rho)) cos(phi). Its
  // best-fitting tilt over a uniform aperture of radius a steers the beam to
  //   sin(theta_b) = (d / F) BDF,  BDF = int_0^a rho^3 (F sin(theta) / rho) drho / (a^4 / 4),
  // and on the hyperbola F sin(theta) / rho = (n cos(theta) - 1) / (n - 1).
  // Written over theta, with rho(theta) = (n - 1) F sin / (n cos - 1) and
  // drho/dtheta = (n - 1) F (n - cos) / (n cos - 1)^2.
  struct Case {
    double edgeDistance, offset;
  };
  for (const Case c : {Case{27.0, 0.7}, Case{20.0, 0.7}, Case{27.0, 1.4}}) {
    const lens::LensRequest lens = hyperbolic(10.0, c.edgeDistance);
    const PoFarField field(poRequest(lens, "gauss:60,-0.5", {c.offset, 0.0, 0.0}));
    ASSERT_EQ(field.problem(), "");
    const double n = std::sqrt(lens.epsilon);
    const double F = lens::traceSample(lens, 0.0).sample.z1;
    const double edge = lens::traceSample(lens, lens.radius).sample.feedAngle;
    const auto rho = [&](double t) { return (n - 1.0) * F * std::sin(t) / (n * std::cos(t) - 1.0); };
    const auto slope = [&](double t) { return (n - 1.0) * F * (n - std::cos(t)) / std::pow(n * std::cos(t) - 1.0, 2); };
    double sum = 0.0;
    constexpr int STEPS = 4000;
    for (int i = 0; i < STEPS; ++i) {
      const double t = (i + 0.5) * edge / STEPS;
      sum += std::pow(rho(t), 3) * (n * std::cos(t) - 1.0) / (n - 1.0) * slope(t) * edge / STEPS;
    }
    const double factor = sum / (std::pow(rho(edge), 4) / 4.0);
    const double expected = std::asin(c.offset / F * factor) / DEG;
    const double found = peakAngleDeg(field, 0.0, 2.0 * expected);
    EXPECT_NEAR(found / expected, 1.0, 0.05) << "F/D " << F / (2.0 * rho(edge)) << " BDF " << factor;
  }
}

TEST(PoFarField, MirroredOffsetsGiveMirroredBeams) {
  const lens::LensRequest lens = flatFeedFace(5.0);
  const PoFarField original(poRequest(lens, "cosq:60,-10", {0.8, 0.3, 0.1}));
  const PoFarField acrossX(poRequest(lens, "cosq:60,-10", {-0.8, 0.3, 0.1}));  // mirrored in the plane x = 0
  const PoFarField acrossY(poRequest(lens, "cosq:60,-10", {0.8, -0.3, 0.1}));  // in the plane y = 0
  const double peak = std::max(dbi(original, 0.0, 0.0), dbi(original, 5.0, 180.0));
  for (double theta : {0.0, 2.0, 5.0, 9.0, 17.0, 40.0}) {
    for (double phi : {0.0, 30.0, 100.0, 160.0, 250.0}) {
      const double here = dbi(original, theta, phi);
      if (here < peak - 40.0) continue;
      EXPECT_NEAR(dbi(acrossX, theta, 180.0 - phi), here, 1e-3) << theta << " " << phi;
      EXPECT_NEAR(dbi(acrossY, theta, -phi), here, 1e-3) << theta << " " << phi;
    }
  }
}

TEST(PoFarField, WideFeedSpillsAtItsOwnLevelBeyondTheShadow) {
  // cos^q(theta): its power over the sphere is 2 pi / (q + 1), so alone it has
  // the directivity 2 (q + 1) cos^q(theta), and a share cos^(q+1)(theta_s) of
  // its power lies beyond the angle theta_s.
  const lens::LensRequest lens = flatFeedFace(5.0);
  PoRequest request = poRequest(lens, "cosq:140,-3");
  request.withSpillover = true;
  const PoFarField field(request);
  ASSERT_EQ(field.problem(), "");
  const double q = request.feed.feed.exponent;
  const lens::Sample rim = lens::traceSample(lens, lens.radius).sample;
  const double shadow = std::max(std::atan2(rim.r1, rim.z1), std::atan2(rim.r2, rim.z2));
  const PoPowers& powers = field.powers();
  EXPECT_NEAR(powers.spillover / powers.feed, std::pow(std::cos(shadow), q + 1.0), 1e-4);
  for (double thetaDeg = shadow / DEG + 8.0; thetaDeg < 85.0; thetaDeg += 7.0) {
    const double feedAlone = 10.0 * std::log10(2.0 * (q + 1.0) * std::pow(std::cos(thetaDeg * DEG), q));
    // Over the radiated power, not the feed's: the lens reflects a little.
    const double level = dbi(field, thetaDeg, 30.0) + 10.0 * std::log10(powers.radiated / powers.feed);
    EXPECT_NEAR(level, feedAlone, 0.5) << thetaDeg;
  }
  // Inside the shadow the feed is hidden: only the lens's sidelobes remain.
  EXPECT_LT(dbi(field, shadow / DEG - 4.0, 30.0), 10.0 * std::log10(2.0 * (q + 1.0)) - 10.0);
}

TEST(PoFarField, SettlesOnDoublingTheSamplingAndIgnoresTheThreads) {
  // Focused, the field fills the face to its rim and the quadrature is of
  // high order everywhere. Offset, a crescent by the rim gets no ray (its rays
  // would enter beyond the feed-side rim) and the edge of that crescent is
  // integrated to first order: what lies within 20 dB of the peak settles.
  struct Case {
    double offset, withinDb, toleranceDb;
  };
  for (const Case c : {Case{0.0, 60.0, 1e-3}, Case{0.5, 20.0, 0.05}}) {
    PoRequest request = poRequest(flatFeedFace(5.0), "cosq:60,-10", {c.offset, 0.0, 0.0});
    const PoFarField coarse(request);
    request.nodesPerWavelength *= 2.0;
    const PoFarField fine(request);
    EXPECT_NEAR(fine.powers().transmitted / coarse.powers().transmitted, 1.0, 1e-3);
    const double peak = dbi(fine, 3.0, 180.0);
    for (double theta : {0.0, 3.0, 8.0, 15.0, 30.0}) {
      const double level = dbi(fine, theta, 180.0);
      if (level < peak - c.withinDb) continue;
      EXPECT_NEAR(dbi(coarse, theta, 180.0), level, c.toleranceDb) << c.offset << " " << theta;
    }
  }
  PoRequest request = poRequest(flatFeedFace(5.0), "cosq:60,-10", {0.5, 0.0, 0.0});
  const PoFarField alone(request);
  request.threads = 2;
  const PoFarField shared(request);
  EXPECT_EQ(dbi(shared, 11.0, 200.0), dbi(alone, 11.0, 200.0));
}

TEST(PoFarField, FiguresOfTheFocusedLensAreTheApertureIntegrals) {
  // The figures read off the physical-optics pattern against those the
  // aperture integral finds on its own cuts.
  const lens::LensRequest lens = flatFeedFace(7.0);
  radiation::AnalysisRequest analysis;
  analysis.feeds.push_back(feedOf("cosq:60,-10"));
  analysis.frequencyGHz = 29.9792458;
  analysis.metresPerUnit = 0.01;
  const radiation::PatternFigures plane = radiation::designPatterns(lens, analysis, 0.25).feeds.at(0).figures;
  const PoFarField field(poRequest(lens, "cosq:60,-10"));
  std::vector<double> theta, phi;
  for (double t = 0.0; t <= 40.0; t += 0.5) theta.push_back(t);
  for (double p = 0.0; p < 360.0; p += 5.0) phi.push_back(p);
  const PatternFigures figures = patternFigures(patternGrid(field, theta, phi, 2), field);
  EXPECT_NEAR(figures.peakThetaDeg, 0.0, 1e-3);
  EXPECT_NEAR(figures.peakDbi, plane.directivityDbi, 0.01);
  ASSERT_TRUE(figures.hpbwEDeg && figures.hpbwHDeg && figures.firstSidelobeEDb && figures.firstSidelobeHDb);
  EXPECT_NEAR(*figures.hpbwEDeg, *plane.hpbwEDeg, 0.01);
  EXPECT_NEAR(*figures.hpbwHDeg, *plane.hpbwHDeg, 0.01);
  EXPECT_NEAR(*figures.firstSidelobeEDb, *plane.sidelobeEDb, 0.1);
  EXPECT_NEAR(*figures.firstSidelobeHDb, *plane.sidelobeHDb, 0.1);
  // The first sidelobe is this feed's highest.
  ASSERT_TRUE(figures.peakSidelobeDb);
  EXPECT_NEAR(*figures.peakSidelobeDb, std::max(*plane.sidelobeEDb, *plane.sidelobeHDb), 0.1);
}

TEST(PoFarField, APhaseCentreAtTheFocusUndoesTheDefocus) {
  // A feed whose reference point sits delta behind the focus but whose phase
  // centres lie delta ahead of it radiates, to first order, as if at the
  // focus: the defocus loss goes.
  const lens::LensRequest lens = hyperbolic(10.0, 27.0);
  const double focused = dbi(PoFarField(poRequest(lens, "gauss:60,-0.5")), 0.0, 0.0);
  const double delta = 3.0;
  PoRequest behind = poRequest(lens, "gauss:60,-0.5", {0.0, 0.0, -delta});
  const double defocused = dbi(PoFarField(behind), 0.0, 0.0);
  behind.feed.phaseCentreE = behind.feed.phaseCentreH = delta;
  const double corrected = dbi(PoFarField(behind), 0.0, 0.0);
  EXPECT_LT(defocused, focused - 0.3);
  EXPECT_NEAR(corrected, focused, 0.05);
}

TEST(PoFarField, FacesLayersAndLossTakeTheirShareOfThePower) {
  // A long-focus lens, every ray near normal incidence: two bare faces pass
  // (4n / (1 + n)^2)^2 of the power on the lens, ideal quarter-wave layers
  // all of it, and the dielectric keeps exp(-2 pi n tan(delta) t / lambda),
  // t between the lens's thickness on the axis and at the rim.
  lens::LensRequest lens = hyperbolic(5.0, 20.0);
  const double n = std::sqrt(lens.epsilon);
  const double centre = lens::traceSample(lens, 0.0).sample.pathLength;
  const double rim = lens::traceSample(lens, lens.radius).sample.pathLength;
  const auto keep = [n](double tanDelta, double t) { return std::exp(-2.0 * PI * n * tanDelta * t); };
  struct Case {
    const char* name;
    radiation::Matching matching;
    double lossTangent, least, most;
  };
  const double bare = std::pow(4.0 * n / std::pow(1.0 + n, 2), 2);
  const Case cases[] = {
      {"bare", radiation::Matching::None, 0.0, bare - 0.005, bare + 0.001},
      {"matched", radiation::Matching::Both, 0.0, 0.997, 1.0 + 1e-9},
      {"matched and lossy", radiation::Matching::Both, 0.01, 0.997 * std::min(keep(0.01, centre), keep(0.01, rim)),
       std::max(keep(0.01, centre), keep(0.01, rim)) + 1e-9},
  };
  for (const Case& c : cases) {
    PoRequest request = poRequest(lens, "cosq:40,-10");
    request.matching = c.matching;
    request.lossTangent = c.lossTangent;
    const PoFarField field(request);
    const double share = field.powers().transmitted / field.powers().onLens;
    EXPECT_GE(share, c.least) << c.name;
    EXPECT_LE(share, c.most) << c.name;
  }
}

TEST(PoFarField, RefusesWhatItCannotCompute) {
  struct Case {
    const char* name;
    PoRequest request;
    const char* problem;
  };
  PoRequest noWavelength = poRequest(flatFeedFace(5.0), "cosq:60,-10");
  noWavelength.wavelength = 0.0;
  PoRequest noPattern = poRequest(flatFeedFace(5.0), "cosq:60,-10");
  noPattern.feed.feed.pattern.reset();
  PoRequest noLens = poRequest(flatFeedFace(5.0), "cosq:60,-10");
  noLens.lens.epsilon = 1.1;  // rays near the rim cannot leave the radiation-side face
  noLens.lens.radius = 10.0;
  noLens.lens.edgeDistance = 10.0;
  PoRequest unevenPhase = poRequest(flatFeedFace(5.0), "cosq:60,-10");
  unevenPhase.feed.phase = {{0.0, 10.0}, {0.0, 5.0}, {0.0}};
  PoRequest fallingPhase = poRequest(flatFeedFace(5.0), "cosq:60,-10");
  fallingPhase.feed.phase = {{10.0, 0.0}, {0.0, 5.0}, {0.0, 1.0}};
  PoRequest farAway = poRequest(flatFeedFace(5.0), "cosq:60,-10", {std::nan(""), 0.0, 0.0});
  const Case cases[] = {{"no wavelength", noWavelength, "a wavelength above 0 is expected"},
                        {"uneven phase", unevenPhase, "one E- and one H-plane phase for each angle"},
                        {"falling phase angles", fallingPhase, "angles rise"},
                        {"offset not a number", farAway, "a finite feed offset"},
                        {"no pattern", noPattern, "the feed needs a pattern"},
                        {"no lens", noLens, "no lens"}};
  for (const Case& c : cases) {
    const PoFarField field(c.request);
    EXPECT_NE(field.problem().find(c.problem), std::string::npos) << c.name << ": " << field.problem();
  }
}

}  // namespace
