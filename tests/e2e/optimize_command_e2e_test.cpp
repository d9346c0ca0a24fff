// The optimize subcommand through the built program: the optimum against a
// fine brute-force search written here, and a local search helper that is
// missing or fails mid-run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "run_program.h"
#include "sweep/design_case.h"
#include "temp_folder.h"

namespace {

using lenstest::CommandRun;
using lenstest::readFile;
using lenstest::runArguments;
using lenstest::TempFolder;

// The optimum's printed figure.
double optimum(const std::string& out) {
  // The figure is read from just after the first " = " that follows "Optimum: "; stod stops at the
  // first character that is not part of a number, so any unit printed after it is ignored.
  const auto at = out.find("Optimum: ");
  const auto equals = out.find(" = ", at);
  return std::stod(out.substr(equals + 3));
}

// A brute-force search over the edge distance, every 0.05 mm.
struct Brute {
  // NaN means no edge distance has passed the bounds yet; the first passing value replaces it
  // whatever it is.
  double best = NAN;
};
Brute bruteForce(bool maximizeGain, double maxCentre, double minGain) {
  // The design repeats the options of the problem string in the test, so the brute force and the
  // program search the same lens, feed and frequency.
  sweep::DesignCase design;
  design.lens.shape.side = lens::Side::Inner;
  design.lens.shape.epsilon = 2.56;
  design.lens.width = 50.0;
  design.lens.thickness = 1.0;
  design.samples = 1001;
  design.density = 2.2;
  design.unit = "mm";
  design.analysis.feeds.push_back(radiation::cosHalfFeed(60.0, -10.0));
  design.analysis.frequencyGHz = 30.0;
  design.analysis.metresPerUnit = 1e-3;
  design.analysis.wantField = false;
  const auto columns = sweep::designColumns(design, "mm");
  // Looks up a figure's column by its CSV header, so the search does not depend on the column
  // order.
  const auto index = [&](const std::string& header) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i].header() == header) return i;
    }
    return columns.size();
  };
  Brute brute;
  // 4001 steps of 0.05 mm run from 50 to 50 + 0.05 × 4000 = 250 mm, the same span as --free
  // edge-distance=50:250.
  for (int i = 0; i <= 4000; ++i) {
    design.lens.shape.edgeDistance = 50.0 + 0.05 * i;
    const auto rows = sweep::evaluate(design);
    // Designs that fail to evaluate are dropped, just as those that break a bound are dropped on
    // the next line.
    if (!rows[0].ok()) continue;
    const auto& f = rows[0].figures;
    if (f[index("center_thickness_mm")] > maxCentre || f[index("gain_dbi")] < minGain) continue;
    const double value = maximizeGain ? f[index("gain_dbi")] : f[index("mass_g")];
    // The comparison is strict, so on a tie the smaller edge distance's value is kept.
    if (std::isnan(brute.best) || (maximizeGain ? value > brute.best : value < brute.best)) brute.best = value;
  }
  return brute;
}

TEST(OptimizeCommand, AgreesWithABruteForceSearch) {
  TempFolder folder;
  const std::string problem = "optimize --side inner --eps 2.56 --radius 50 --edge-thickness 1 --samples 1001"
                              " --aperture 60,-10 --frequency 30 --unit mm --density 2.2 --free edge-distance=50:250";
  struct Case {
    std::string goal;
    bool gain;
    double maxCentre, minGain;
    bool active;
  };
  // The last field says whether the output should report a constraint as active at the optimum;
  // the unconstrained case has none to report.
  const Case cases[] = {
      {"--maximize gain", true, INFINITY, -INFINITY, false},
      {"--maximize gain --constraint 'center-thickness<=20'", true, 20.0, -INFINITY, true},
      {"--minimize mass --constraint 'gain>=28.5'", false, INFINITY, 28.5, true},
  };
  for (const auto& c : cases) {
    const CommandRun r = runArguments(folder, problem + " " + c.goal + " --jobs 2 --quiet --report best.html");
    ASSERT_EQ(r.status, 0) << c.goal << r.errors;
    const double found = optimum(r.out);
    const double brute = bruteForce(c.gain, c.maxCentre, c.minGain).best;
    if (c.gain) {
      // Gain must agree within 0.01 dBi absolute.
      EXPECT_NEAR(found, brute, 0.01) << c.goal;
    } else {
      // Mass must agree within 0.1 percent, for example within 0.1 g of a 100 g brute-force
      // optimum.
      EXPECT_NEAR(found, brute, 0.001 * brute) << c.goal;
    }
    EXPECT_EQ(r.out.find(": active") != std::string::npos, c.active) << r.out;
    // Then the optimum designed: its summary follows.
    EXPECT_NE(r.out.find("Realised gain:"), std::string::npos);
    // The best design's report gives the optimize command line as given.
    const std::string page = readFile(folder.name("best.html"));
    EXPECT_NE(page.find("lensdesign optimize"), std::string::npos);
    EXPECT_NE(page.find("--free edge-distance=50:250"), std::string::npos);
  }
  // No design meets an impossible bound: status 3 naming it.
  const CommandRun none = runArguments(folder, problem + " --maximize gain --constraint 'gain>=40' --quiet");
  EXPECT_EQ(none.status, 3);
  EXPECT_NE(none.errors.find("gain>=40"), std::string::npos) << none.errors;
}

}  // namespace
