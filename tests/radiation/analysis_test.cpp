// The radiation budget of whole lenses against closed forms and integrals
// written here: spillover of the analytic feeds, reflection and dielectric
// loss of a lens of small subtended angle, the power the aperture field
// carries, its polarisation, the warning near total internal reflection and
// the convergence of the sampling.
#include "radiation/analysis.h"
#include "radiation/far_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <functional>
#include <numbers>
#include <thread>
#include <variant>

namespace {

constexpr double DEGREE = std::numbers::pi / 180.0;

double db(double ratio) { return 10.0 * std::log10(ratio); }

lens::LensRequest flatInner(double epsilon, double radius, double edgeDistance, double edgeThickness = 1.0) {
  lens::LensRequest request;
  request.side = lens::Side::Inner;
  request.surface = lens::Surface::Flat;
  request.epsilon = epsilon;
  request.radius = radius;
  request.edgeDistance = edgeDistance;
  request.edgeThickness = edgeThickness;
  return request;
}

radiation::Feed feedOf(const std::string& text) {
  return radiation::analyticFeed(std::get<radiation::FeedText>(radiation::readFeedText(text)));
}

radiation::AnalysisRequest requestFor(std::vector<radiation::Feed> feeds) {
  radiation::AnalysisRequest request;
  request.feeds = std::move(feeds);
  request.wantField = false;
  return request;
}

// Simpson's rule of f over [a, b] on 20000 intervals.
double simpson(const std::function<double(double)>& f, double a, double b) {
  constexpr int N = 20000;
  const double h = (b - a) / N;
  double sum = f(a) + f(b);
  for (int i = 1; i < N; ++i) sum += (i % 2 ? 4.0 : 2.0) * f(a + i * h);
  return sum * h / 3.0;
}

// A flat feed-side face at D = R sees its rim at 45 degrees: the feed power
// inside 45 degrees over the whole sphere.
TEST(Spillover, ClosedFormsOfTheFeedModels) {
  const double edge = 45.0 * DEGREE;
  const auto cosHalfShare = [&](double bw, double level) {  // 1 - cos^(n+2)(theta_e / 2)
    const double n = bw > 0.0 ? -std::fabs(level) / (10.0 * std::log10(std::cos(bw * DEGREE / 4.0))) : 0.0;
    return 1.0 - std::pow(std::cos(edge / 2.0), n + 2.0);
  };
  const auto cosqShare = [&](double bw, double level) {  // 1 - cos^(q+1)(theta_e)
    const double q = level / (10.0 * std::log10(std::cos(bw * DEGREE / 2.0)));
    return 1.0 - std::pow(std::cos(edge), q + 1.0);
  };
  const auto gaussShare = [&](double bw, double level) {
    const auto p = [&](double t) { return std::pow(10.0, level * std::pow(t / (bw * DEGREE / 2.0), 2) / 10.0) * std::sin(t); };
    return simpson(p, 0.0, edge) / simpson(p, 0.0, std::numbers::pi);
  };
  struct Case {
    const char* text;
    double share;
  };
  const Case cases[] = {
      {"cos-half:30,-10", cosHalfShare(30, -10)}, {"cos-half:120,-6", cosHalfShare(120, -6)},
      {"cos-half:0,0", cosHalfShare(0, 0)},       {"cosq:30,-10", cosqShare(30, -10)},
      {"cosq:90,-10", cosqShare(90, -10)},        {"cosq:170,-3", cosqShare(170, -3)},
      {"gauss:60,-10", gaussShare(60, -10)},      {"gauss:200,-3", gaussShare(200, -3)},
  };
  std::vector<radiation::Feed> feeds;
  for (const Case& c : cases) feeds.push_back(feedOf(c.text));
  const auto analysis = radiation::analyse(flatInner(2.56, 10, 10), requestFor(feeds));
  ASSERT_TRUE(analysis.ok()) << analysis.failure;
  EXPECT_NEAR(analysis.edgeAngleDeg, 45.0, 1e-9);
  for (std::size_t i = 0; i < feeds.size(); ++i) {
    EXPECT_NEAR(analysis.feeds[i].budgetDb.spillover, db(cases[i].share), 1e-5) << cases[i].text;
  }
}

// A measured table of the cos-half feed every half degree gives the closed form's spillover.
TEST(Spillover, TableFeedFollowsTheModelItSamples) {
  radiation::FeedTable table;
  const double n = 10.0 / (-10.0 * std::log10(std::cos(60.0 / 4.0 * DEGREE)));
  for (double t = 0.0; t <= 180.0; t += 0.5) {
    table.thetaDeg.push_back(t);
    table.ePlaneDb.push_back(10.0 * n * std::log10(std::max(1e-300, std::cos(t * DEGREE / 2.0))));
    table.hPlaneDb.push_back(table.ePlaneDb.back());
  }
  const auto analysis = radiation::analyse(flatInner(2.56, 10, 10), requestFor({radiation::tableFeed(table, "t.csv")}));
  ASSERT_TRUE(analysis.ok()) << analysis.failure;
  EXPECT_NEAR(analysis.feeds[0].budgetDb.spillover, db(1.0 - std::pow(std::cos(22.5 * DEGREE), n + 2.0)), 1e-4);
}

// A lens seen from far off (R = 1 at D = 100, half-angle 0.57 deg) meets every
// ray nearly square on: two faces at normal incidence, 2 * 10 log10(4n/(n+1)^2),
// one with a matched face, none with both matched.
TEST(Reflection, SmallSubtendedAngleTendsToNormalIncidence) {
  for (const double eps : {1.5, 2.56, 11.7}) {
    const double n = std::sqrt(eps), face = db(4.0 * n / std::pow(n + 1.0, 2));
    struct Case {
      radiation::Matching matching;
      double expected;
    };
    const Case cases[] = {{radiation::Matching::None, 2 * face},
                          {radiation::Matching::Inner, face},
                          {radiation::Matching::Outer, face},
                          {radiation::Matching::Both, 0.0}};
    for (const Case& c : cases) {
      auto request = requestFor({feedOf("cos-half:0,0")});
      request.matching = c.matching;
      const auto analysis = radiation::analyse(flatInner(eps, 1, 100), request);
      ASSERT_TRUE(analysis.ok()) << analysis.failure;
      EXPECT_NEAR(analysis.feeds[0].budgetDb.reflection, c.expected, 2e-4) << eps;
      EXPECT_EQ(analysis.feeds[0].budgetDb.dielectric, 0.0);
    }
  }
}

// Every ray of that lens runs nearly the same path t inside (2.6666 to 2.6750
// here): each loses 10 log10(e) 2 pi n tan(d) t / lambda dB.
TEST(DielectricLoss, RayOfPathTLosesItsShare) {
  auto request = requestFor({feedOf("cos-half:0,0")});
  request.frequencyGHz = 29.9792458;  // a wavelength of 1 cm
  request.metresPerUnit = 0.01;
  const lens::Design design = lens::synthesize(flatInner(2.56, 1, 100), 0.01, 101);
  ASSERT_TRUE(design.complete());
  const double shortest = design.samples.back().pathLength, longest = design.samples.front().pathLength;
  ASSERT_LT(longest - shortest, 0.01);
  for (const double tanDelta : {1e-4, 1e-2}) {
    request.lossTangent = tanDelta;
    const auto analysis = radiation::analyse(flatInner(2.56, 1, 100), request);
    ASSERT_TRUE(analysis.ok());
    const double perUnit = -10.0 * std::log10(std::exp(1.0)) * 2.0 * std::numbers::pi * 1.6 * tanDelta / 1.0;
    EXPECT_LE(analysis.feeds[0].budgetDb.dielectric, perUnit * shortest);
    EXPECT_GE(analysis.feeds[0].budgetDb.dielectric, perUnit * longest);
    // The gain counts it, the directivity does not.
    const auto& f = analysis.feeds[0];
    EXPECT_NEAR(*f.gainDbi - *f.directivityDbi,
                f.budgetDb.spillover + f.budgetDb.reflection + f.budgetDb.dielectric, 1e-12);
  }
}

// The field carries what leaves the lens: pi int (a_E^2 + a_H^2) rho drho over
// the aperture (trapezoid here) against the feed power on the lens (Simpson
// over theta here) times the reflection and dielectric terms.
TEST(ApertureField, CarriesThePowerThatLeavesTheLens) {
  for (const std::string text : {"cos-half:60,-10", "cosq:80,-12", "gauss:50,-8"}) {
    auto request = requestFor({feedOf(text)});
    request.wantField = true;
    request.minimumFieldSamples = 4000;
    request.frequencyGHz = 30.0;
    request.metresPerUnit = 0.01;
    request.lossTangent = 0.003;
    const auto analysis = radiation::analyse(flatInner(4.0, 10, 12), request);
    ASSERT_TRUE(analysis.ok());
    const auto& result = analysis.feeds[0];
    const auto& field = result.field;
    ASSERT_EQ(radiation::checkApertureField(field), "");
    ASSERT_GE(field.rho.size(), 4000u);
    EXPECT_DOUBLE_EQ(field.rho.back(), analysis.diameter / 2.0);
    double out = 0.0;
    for (std::size_t i = 0; i + 1 < field.rho.size(); ++i) {
      const double a = (std::pow(field.amplitudeE[i], 2) + std::pow(field.amplitudeH[i], 2)) * field.rho[i];
      const double b = (std::pow(field.amplitudeE[i + 1], 2) + std::pow(field.amplitudeH[i + 1], 2)) * field.rho[i + 1];
      out += 0.5 * (a + b) * (field.rho[i + 1] - field.rho[i]);
    }
    const auto& pattern = *result.feed.pattern;
    const double edge = analysis.edgeAngleDeg * DEGREE;
    const double onLens = simpson([&](double t) { const auto p = pattern.power(t); return (p.e + p.h) * std::sin(t); }, 0.0, edge);
    EXPECT_NEAR(db(out / onLens), result.budgetDb.reflection + result.budgetDb.dielectric, 2e-4) << text;
    EXPECT_NEAR(atan(10.0 / 12.0) / DEGREE, analysis.edgeAngleDeg, 1e-9);
  }
}

// Equal feed planes: a low permittivity passes both polarisations alike, a high
// one does not, except on the axis where every ray meets the faces square on.
TEST(ApertureField, PolarisationFollowsThePermittivity) {
  struct Case {
    double eps, radius, edgeDistance;
    double least, most;  // bounds of a_H / a_E at the rim
  };
  const Case cases[] = {{1.2, 1, 10, 0.995, 1.005}, {11.7, 10, 10, 0.0, 0.9}};
  for (const Case& c : cases) {
    auto request = requestFor({feedOf("cos-half:0,0")});
    request.wantField = true;
    const auto analysis = radiation::analyse(flatInner(c.eps, c.radius, c.edgeDistance), request);
    ASSERT_TRUE(analysis.ok()) << analysis.failure;
    const auto& field = analysis.feeds[0].field;
    EXPECT_NEAR(field.amplitudeH.front() / field.amplitudeE.front(), 1.0, 1e-9) << c.eps;
    const double rim = field.amplitudeH.back() / field.amplitudeE.back();
    EXPECT_GE(rim, c.least) << c.eps;
    EXPECT_LE(rim, c.most) << c.eps;
  }
}

lens::LensRequest hyperbolic() {
  lens::LensRequest request = flatInner(2.56, 10, 10, 1.0);
  request.side = lens::Side::Outer;
  return request;
}

// The coarse-step example of the design command: whatever the files' step, the
// aperture efficiency of the feed's illumination is the converged -20.94 dB,
// and doubling the sampling once more moves no figure by 0.01 dB.
TEST(Convergence, FiguresSettleWhateverTheFilesShow) {
  auto request = requestFor({radiation::cosHalfFeed(60, -10), feedOf("cosq:100,-10")});
  const auto settled = radiation::analyse(hyperbolic(), request);
  ASSERT_TRUE(settled.ok());
  EXPECT_TRUE(settled.converged);
  EXPECT_NEAR(settled.feeds[0].illuminationEfficiencyDb, -20.94, 0.005);
  request.toleranceDb = 1e-7;
  const auto finer = radiation::analyse(hyperbolic(), request);
  ASSERT_GT(finer.samples, settled.samples);
  for (std::size_t f = 0; f < 2; ++f) {
    const auto& a = settled.feeds[f];
    const auto& b = finer.feeds[f];
    for (auto [x, y] : {std::pair{a.budgetDb.taper, b.budgetDb.taper}, {a.budgetDb.reflection, b.budgetDb.reflection},
                        {a.budgetDb.total, b.budgetDb.total}, {a.illuminationTaperDb, b.illuminationTaperDb},
                        {a.apertureTaperDb, b.apertureTaperDb}}) {
      EXPECT_NEAR(x, y, 0.01) << f;
    }
  }
}

// A feed-side sphere centred on the feed lets every ray in square on; the ray
// at feed angle theta then meets the outer face at incidence i with
// tan i = sin(theta) / (n - cos(theta)), as it leaves along the axis. The rim
// of an eps 2.56 lens at 45 degrees is 0.31 deg short of asin(1/n).
TEST(Warnings, RaysNearTotalInternalReflectionNameTheRadius) {
  lens::LensRequest request = flatInner(2.56, 10, 10);
  request.surface = lens::Surface::Sphere;
  request.center = 0.0;
  const auto analysis = radiation::analyse(request, requestFor({feedOf("cos-half:60,-10")}));
  ASSERT_TRUE(analysis.ok());
  const double n = 1.6, theta = 45.0 * DEGREE;
  const double short_ = std::asin(1.0 / n) / DEGREE - std::atan(std::sin(theta) / (n - std::cos(theta))) / DEGREE;
  char closest[64];
  std::snprintf(closest, sizeof closest, "(closest %.2f deg short, at radius 10)", short_);
  ASSERT_EQ(analysis.warnings.size(), 1u);
  EXPECT_NE(analysis.warnings[0].find("meet the outer face within 2 deg of total internal reflection"), std::string::npos);
  EXPECT_NE(analysis.warnings[0].find(closest), std::string::npos) << analysis.warnings[0];
  // A flat lens of the same size stays clear of it.
  EXPECT_TRUE(radiation::analyse(flatInner(2.56, 10, 10), requestFor({})).warnings.empty());
}

TEST(Analysis, RefusesWhatItCannotAnalyse) {
  auto request = requestFor({feedOf("cosq:60,-10")});
  request.lossTangent = -0.1;
  EXPECT_EQ(radiation::analyse(flatInner(2.56, 10, 10), request).failure, "a loss tangent of 0 or more is expected");
  request.lossTangent = 0.01;
  EXPECT_EQ(radiation::analyse(flatInner(2.56, 10, 10), request).failure,
            "the dielectric loss needs a frequency and a unit");
  EXPECT_NE(radiation::analyse(flatInner(1.1, 10, 10), requestFor({})).failure.find("no lens on the analysis sampling"),
            std::string::npos);
  // A feed whose table ends before the first ray off the axis sends the lens nothing.
  const radiation::FeedTable pencil{{0.0, 1e-7}, {0.0, -3.0}, {0.0, -3.0}};
  EXPECT_EQ(radiation::analyse(flatInner(2.56, 10, 10), requestFor({feedOf("cosq:60,-10"), radiation::tableFeed(pencil, "p.csv")}))
                .failure,
            "feed 2 sends too little power onto the lens to be analysed");
}

// A table feed ending at 30 deg inside a lens whose rim is at 45 deg: its
// aperture field steps to nothing at the reach (a radius written twice), and
// the E-plane pattern matches an integral written here, a dense Simpson of
// int (a0 J0(k rho u) - a2 J2(k rho u)) rho drho, a0 and a2 the half sum and
// half difference of the field's samples joined by straight lines, piece by
// piece on each side of the step.
TEST(ApertureFieldOfATable, ItsStepIsKeptAndThePatternIsTheIntegral) {
  const radiation::FeedTable table{{0.0, 10.0, 20.0, 30.0}, {0.0, -1.0, -4.0, -9.0}, {0.0, -1.0, -4.0, -9.0}};
  auto request = requestFor({radiation::tableFeed(table, "horn.csv")});
  request.wantField = true;
  request.minimumFieldSamples = 513;
  const auto analysis = radiation::analyse(flatInner(2.56, 10, 10), request);
  ASSERT_TRUE(analysis.ok()) << analysis.failure;
  const radiation::ApertureField& field = analysis.feeds[0].field;
  std::size_t step = 0;
  for (std::size_t i = 1; i < field.rho.size(); ++i) {
    if (field.rho[i] == field.rho[i - 1]) step = i;
  }
  ASSERT_GT(step, 0u);
  EXPECT_GT(field.amplitudeE[step - 1], 0.0);
  EXPECT_EQ(field.amplitudeE[step], 0.0);
  // The step sits where the 30 deg ray leaves: it meets the flat face, 10 from
  // the feed, at radius 10 tan 30 deg, and the lens bends it towards the axis
  // direction, never inwards.
  EXPECT_GT(field.rho[step], 10.0 * std::tan(30.0 * DEGREE));
  EXPECT_LT(field.rho[step], 10.0);

  constexpr double WAVELENGTH = 0.5;  // the aperture 40 wavelengths across
  const auto result = radiation::farField(field, WAVELENGTH, 0.05);
  const double k = 2.0 * std::numbers::pi / WAVELENGTH;
  const auto amplitude = [&](std::size_t j, double t, double sign) {
    const auto at = [&](std::size_t i) { return 0.5 * (field.amplitudeE[i] + sign * field.amplitudeH[i]); };
    return at(j) + t * (at(j + 1) - at(j));
  };
  const auto transform = [&](double u) {
    double sum = 0.0;
    std::size_t first = 0;
    for (std::size_t i = 1; i <= field.rho.size(); ++i) {
      if (i < field.rho.size() && field.rho[i] != field.rho[i - 1]) continue;
      const std::size_t last = i - 1;  // one piece: [first, last]
      sum += simpson([&](double rho) {
        const auto above = std::upper_bound(field.rho.begin() + first, field.rho.begin() + last, rho);
        const std::size_t j = std::min<std::size_t>(static_cast<std::size_t>(above - field.rho.begin()), last) - 1;
        const double t = (rho - field.rho[j]) / (field.rho[j + 1] - field.rho[j]);
        const double x = k * rho * u;
        return (amplitude(j, t, 1.0) * std::cyl_bessel_j(0.0, x) - amplitude(j, t, -1.0) * std::cyl_bessel_j(2.0, x)) * rho;
      }, field.rho[first], field.rho[last]);
      first = i;
    }
    return sum;
  };
  const double axis = transform(0.0);
  const auto& cuts = result.cuts;
  // The main beam and the lobes round it, to 8 deg (beyond, all is below -30 dB).
  for (std::size_t i = 0; i < cuts.thetaDeg.size() && cuts.thetaDeg[i] <= 8.0; i += 2) {
    const double theta = cuts.thetaDeg[i] * DEGREE;
    const double relative = transform(std::sin(theta)) / axis * 0.5 * (1.0 + std::cos(theta));
    const double expected = db(relative * relative);
    if (expected < -30.0) continue;
    EXPECT_NEAR(cuts.ePlaneDbi[i] - result.figures.directivityDbi, expected, 0.01) << cuts.thetaDeg[i];
  }
}

// The phase of a table's field reaches the budget's taper: an H-plane a
// quarter turn behind the E-plane halves |integral of E_x| squared against
// the same table in phase, a loss of 10 log10(2) dB for equal planes (the
// faces pass TE and TM a little apart here, which moves it by under 0.01 dB).
// A quarter turn on both planes changes nothing.
TEST(ApertureFieldOfATable, ItsPhaseReachesTheTaper) {
  const std::vector<double> theta{0.0, 20.0, 50.0}, level{0.0, -3.0, -12.0};
  const radiation::FeedTable inPhase{theta, level, level};
  radiation::FeedTable quarter = inPhase;
  quarter.ePlanePhaseDeg = {0.0, 0.0, 0.0};
  quarter.hPlanePhaseDeg = {90.0, 90.0, 90.0};
  const auto analysis = radiation::analyse(
      flatInner(2.56, 10, 10), requestFor({radiation::tableFeed(inPhase, "a.csv"), radiation::tableFeed(quarter, "b.csv")}));
  ASSERT_TRUE(analysis.ok()) << analysis.failure;
  EXPECT_NEAR(analysis.feeds[1].budgetDb.taper - analysis.feeds[0].budgetDb.taper, -db(2.0), 0.01);
  quarter.ePlanePhaseDeg = quarter.hPlanePhaseDeg;
  const auto both = radiation::analyse(flatInner(2.56, 10, 10), requestFor({radiation::tableFeed(quarter, "c.csv")}));
  EXPECT_NEAR(both.feeds[0].budgetDb.taper, analysis.feeds[0].budgetDb.taper, 1e-9);
}

// Lines that say when the lens is outside what the analysis models well.
TEST(Analysis, WarnsOutsideTheModelsValidity) {
  struct Case {
    const char* name;
    double radius, edgeDistance, frequencyGHz;
    std::vector<const char*> says;  // a piece of each warning expected
  };
  const Case cases[] = {
      {"20 wavelengths, feed 10 away", 10.0, 10.0, 300.0, {}},
      {"2 wavelengths, feed 1 away", 10.0, 10.0, 30.0,
       {"wavelengths across, below 5", "wavelengths from the lens, below 3"}},
      {"a feed-side face 1.7 from the feed, its rim at 80 deg", 10.0, 1.7, 600.0, {"deg of incidence"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = requestFor({feedOf("cosq:60,-10")});
    request.frequencyGHz = c.frequencyGHz;
    request.metresPerUnit = 1e-3;
    const auto analysis = radiation::analyse(flatInner(2.56, c.radius, c.edgeDistance), request);
    ASSERT_TRUE(analysis.ok()) << analysis.failure;
    std::string all;
    for (const auto& warning : analysis.warnings) all += warning + "\n";
    for (const char* piece : c.says) EXPECT_NE(all.find(piece), std::string::npos) << all;
    for (const char* absent : {"wavelengths across", "wavelengths from the lens", "deg of incidence"}) {
      const bool expected = std::ranges::any_of(c.says, [&](const char* p) { return std::string(p).find(absent) == 0; });
      if (!expected) {
        EXPECT_EQ(all.find(absent), std::string::npos) << all;
      }
    }
  }
}

// No state is shared between calls: threads at once get what one thread gets.
TEST(Analysis, CallsFromManyThreadsAgree) {
  const auto request = requestFor({feedOf("gauss:50,-10"), radiation::cosHalfFeed(40, -12)});
  const auto alone = radiation::analyse(hyperbolic(), request);
  std::vector<radiation::Analysis> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results) threads.emplace_back([&] { result = radiation::analyse(hyperbolic(), request); });
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) {
    for (std::size_t f = 0; f < 2; ++f) EXPECT_EQ(result.feeds[f].budgetDb.total, alone.feeds[f].budgetDb.total);
  }
}

}  // namespace

namespace {

// A stop asked for between samplings ends the analysis; one never asked for
// leaves it as it was.
TEST(AnalysisStop, EndsTheAnalysisWhenTheCheckSaysSo) {
  radiation::AnalysisRequest request = requestFor({feedOf("gauss:60,-10"), feedOf("cosq:30,-10")});
  int asked = 0;
  request.stopRequested = [&asked] { return ++asked == 2; };
  EXPECT_THROW(radiation::analyse(flatInner(2.56, 10, 10), request), radiation::Stopped);
  EXPECT_EQ(asked, 2);
  request.stopRequested = [] { return false; };
  const auto analysis = radiation::analyse(flatInner(2.56, 10, 10), request);
  EXPECT_TRUE(analysis.ok()) << analysis.failure;
}

}  // namespace
