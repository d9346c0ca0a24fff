// Every point of a drawn curve, bit for bit, against the drawing written out
// here step by step: the samples' spline, the resampling to about 7000
// working points when the samples and steps make more than 7001, the working
// spline evaluated with a bisection per point, the clamp into the window and
// the page mapping. Solid lines without a step length reach the plotter as
// they were computed.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "graph/curves.h"
#include "graph/plot_dialogue.h"
#include "numeric/spline.h"
#include "plot/recording_plotter.h"

namespace {

using plottest::Call;

// The bits of a float, every NaN as one: which NaN an operation on a NaN
// gives depends on the order the compiler puts its operands in, and no output
// shows more of a NaN than that it is one.
uint32_t bits(float v) { return std::isnan(v) ? 0x7fc00000u : std::bit_cast<uint32_t>(v); }

struct Point {
  float x, y;
};

struct Spline {
  std::vector<float> X, Y, B, C, D;
  Spline(std::vector<float> x, std::vector<float> y)
      : X(std::move(x)), Y(std::move(y)), B(X.size()), C(X.size()), D(X.size()) {
    numeric::SPLIN(X.data(), Y.data(), N(), B.data(), C.data(), D.data());
  }
  int32_t N() const { return static_cast<int32_t>(X.size()); }
  float at(float U) const {
    float S = 0.0f, DS = 0.0f, CURV = 0.0f;
    numeric::SPEVL(X.data(), Y.data(), B.data(), C.data(), D.data(), N(), U, S, DS, CURV);
    return S;
  }
};

// The page points of a curve through strictly increasing samples with
// finite values (two or more), NS steps between neighbours.
std::vector<Point> expectedPoints(const std::vector<float>& X, const std::vector<float>& Y,
                                  const graph::Window& w, int32_t NS, const plot::Plotter& plot) {
  const float XSCAL = plot.mapping().xScale;
  const float YSCAL = plot.mapping().yScale;
  const plot::PageFrame& f = plot.frame();
  const auto page = [&](float u, float v) {
    return Point{(graph::PLIMIT(u, w.Xs, w.Xe, XSCAL) - w.Xs) * XSCAL + f.x0,
                 (graph::PLIMIT(v, w.Ys, w.Ye, YSCAL) - w.Ys) * YSCAL + f.y0};
  };
  const int32_t N = static_cast<int32_t>(X.size());
  const int32_t stepsPlusOne = NS + 1;
  std::vector<float> XW = X, YW = Y;
  if (static_cast<int64_t>(N) * stepsPlusOne > 7001) {
    const Spline samples(X, Y);
    const float a = X.front() > X.back() ? X.front() : X.back();
    const float b = X.front() < X.back() ? X.front() : X.back();
    const float q = (a - b) / 7000.0f * static_cast<float>(stepsPlusOne);
    const int32_t P = static_cast<int32_t>(7000.0f / static_cast<float>(stepsPlusOne) + 1.0f);
    XW.clear();
    YW.clear();
    for (int32_t i = 1; i <= P; ++i) {
      XW.push_back(static_cast<float>(i - 1) * q + b);
      YW.push_back(samples.at(XW.back()));
    }
  }
  const Spline working(XW, YW);
  std::vector<Point> points{page(X.front(), Y.front())};
  for (size_t j = 1; j < XW.size(); ++j) {
    const float h = (XW[j] - XW[j - 1]) / static_cast<float>(stepsPlusOne);
    for (int32_t k = 1; k <= stepsPlusOne; ++k) {
      const float u = static_cast<float>(k) * h + XW[j - 1];
      points.push_back(page(u, working.at(u)));
    }
  }
  return points;
}

struct Case {
  std::string name;
  std::vector<float> X, Y;
  graph::Window window;
  int32_t NS;
};

// x = span t^2 + start, crowded towards the start, y a wave.
Case crowded(std::string name, int32_t n, int32_t NS, graph::Window window, float start = 0.0f,
             float span = 10.0f) {
  Case c{std::move(name), {}, {}, window, NS};
  for (int32_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n - 1);
    c.X.push_back(span * t * t + start);
    c.Y.push_back(std::sin(7.0f * t) * 0.8f + 0.1f);
  }
  return c;
}

// Samples one float apart across 8192, where the spacing of floats doubles:
// the resampled working abscissae above it repeat, so the working knots do
// not increase strictly (and their spline has no finite values, which must
// reach the plotter all the same).
Case packed() {
  Case c{"samples one float apart, resampled onto repeated abscissae", {}, {},
         {8190.0f, -1.0f, 8194.0f, 1.0f}, 1};
  float x = 8192.0f;
  for (int32_t i = 0; i < 3400; ++i) x = std::nextafter(x, 0.0f);
  for (int32_t i = 0; i < 3600; ++i) {
    c.X.push_back(x);
    c.Y.push_back(static_cast<float>(i % 7) / 7.0f);
    x = std::nextafter(x, 2.0e4f);
  }
  return c;
}

TEST(CurvePoints, EveryDrawnPointIsTheWrittenOutDrawingBitForBit) {
  const graph::Window full{0.0f, -1.0f, 10.0f, 1.0f};
  const std::vector<Case> cases{
      crowded("7001 samples drawn at the samples", 7001, 0, full),
      crowded("3501 samples drawn at the samples", 3501, 0, full),
      crowded("3501 samples and one step, resampled", 3501, 1, full),
      crowded("20000 samples and two steps, resampled", 20000, 2, full),
      crowded("five samples and three steps", 5, 3, full),
      crowded("two samples and 6999 steps", 2, 6999, full),
      crowded("clamped into a smaller window", 400, 4, {2.0f, -0.5f, 7.0f, 0.5f}),
      crowded("reversed window", 300, 2, {10.0f, 1.0f, 0.0f, -1.0f}),
      crowded("negative abscissae", 1000, 9, full, -20.0f, 15.0f),
      packed(),
  };
  for (const Case& c : cases) {
    plottest::RecordingPlotter plot;
    plot.setFrame(graph::GRAPH_FRAME);
    plot.openPage("p");
    graph::CurvePlotter curves;
    curves.RAPLC(plot, c.X, c.Y, c.window, c.NS, 0);
    const std::vector<Point> want = expectedPoints(c.X, c.Y, c.window, c.NS, plot);
    std::vector<Point> drawn;
    for (const Call& call : plot.calls) {
      if (call.isMove()) drawn.push_back({call.x, call.y});
    }
    ASSERT_EQ(drawn.size(), want.size()) << c.name;
    for (size_t i = 0; i < want.size(); ++i) {
      ASSERT_EQ(bits(drawn[i].x), bits(want[i].x))
          << c.name << ", point " << i << ": " << drawn[i].x << " against " << want[i].x;
      ASSERT_EQ(bits(drawn[i].y), bits(want[i].y))
          << c.name << ", point " << i << ": " << drawn[i].y << " against " << want[i].y;
    }
  }
}

}  // namespace
