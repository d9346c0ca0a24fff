// The spline kernels on a lens-face-like curve of 3501 knots: the fit, and
// 7001 evaluations at rising points (as a curve is drawn) by the value, slope
// and curvature routine with a bisection per point, by the value-and-slope
// routine, and by the cursor that steps from the previous interval.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "numeric/spline.h"

namespace {

constexpr int32_t KNOTS = 3501;
constexpr int32_t POINTS = 7001;

// The curve is Y = 10 - sqrt(200 - r²) at knots evenly spaced over r in [0, 10], with step
// 10/3500. It runs from about -4.142 at r = 0 up to 0 at r = 10. B, C and D hold the fit's
// coefficients, one per knot.
struct FaceCurve {
  std::vector<float> X, Y, B, C, D, U;
  FaceCurve() : X(KNOTS), Y(KNOTS), B(KNOTS), C(KNOTS), D(KNOTS) {
    for (int32_t i = 0; i < KNOTS; ++i) {
      const float r = 10.0f * static_cast<float>(i) / static_cast<float>(KNOTS - 1);
      X[static_cast<size_t>(i)] = r;
      Y[static_cast<size_t>(i)] = 10.0f - std::sqrt(200.0f - r * r);
    }
    // Fitting here, before U is built, lets the evaluation benchmarks use a ready curve without
    // fitting inside their loops.
    fit();
    for (int32_t k = 0; k < POINTS; ++k) {
      // Points step 10/7000, half the knot spacing, so the rising points fall about two to an
      // interval.
      U.push_back(10.0f * static_cast<float>(k) / static_cast<float>(POINTS - 1));
    }
  }
  void fit() { numeric::SPLIN(X.data(), Y.data(), KNOTS, B.data(), C.data(), D.data()); }
};

void BM_Splin3501Knots(benchmark::State& state) {
  FaceCurve curve;
  for (auto _ : state) {
    // Refits the same data in place. DoNotOptimize on B and ClobberMemory keep the coefficient
    // writes from being dropped.
    curve.fit();
    benchmark::DoNotOptimize(curve.B.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * KNOTS);
}
BENCHMARK(BM_Splin3501Knots)->Unit(benchmark::kMicrosecond);

void BM_Spevl7001RisingPoints(benchmark::State& state) {
  const FaceCurve c;
  for (auto _ : state) {
    for (float u : c.U) {
      float S = 0.0f, DS = 0.0f, CURV = 0.0f;
      // No state carries between calls, so the rising order of the points gives this routine no
      // head start.
      numeric::SPEVL(c.X.data(), c.Y.data(), c.B.data(), c.C.data(), c.D.data(), KNOTS, u, S, DS,
                     CURV);
      benchmark::DoNotOptimize(S);
    }
  }
  state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_Spevl7001RisingPoints)->Unit(benchmark::kMicrosecond);

void BM_Spevs7001RisingPoints(benchmark::State& state) {
  const FaceCurve c;
  for (auto _ : state) {
    for (float u : c.U) {
      float S = 0.0f, DS = 0.0f;
      numeric::SPEVS(c.X.data(), c.Y.data(), c.B.data(), c.C.data(), c.D.data(), KNOTS, u, S, DS);
      benchmark::DoNotOptimize(S);
    }
  }
  state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_Spevs7001RisingPoints)->Unit(benchmark::kMicrosecond);

void BM_Cursor7001RisingPoints(benchmark::State& state) {
  const FaceCurve c;
  for (auto _ : state) {
    // Built inside the loop, so each pass starts the cursor afresh and its construction is timed
    // with the 7001 evaluations.
    numeric::SplineCursor cursor(c.X.data(), c.Y.data(), c.B.data(), c.C.data(), c.D.data(),
                                 KNOTS);
    for (float u : c.U) {
      float S = 0.0f, DS = 0.0f;
      cursor.at(u, S, DS);
      benchmark::DoNotOptimize(S);
    }
  }
  state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_Cursor7001RisingPoints)->Unit(benchmark::kMicrosecond);

}  // namespace
