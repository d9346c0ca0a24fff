// The radiation budget of a design, as a sweep calls it: no pattern, the
// analysis sampling chosen by the convergence rule, one or two feeds.
#include <benchmark/benchmark.h>

#include <variant>

#include "radiation/analysis.h"

namespace {

// Every lens here shares radius 10, edge distance 10 and edge thickness 1. Only the dielectric
// constant, side and surface change from one benchmark to the next.
lens::LensRequest lensOf(double epsilon, lens::Side side, lens::Surface surface) {
  lens::LensRequest request;
  request.side = side;
  request.surface = surface;
  request.epsilon = epsilon;
  request.radius = 10.0;
  request.edgeDistance = 10.0;
  request.edgeThickness = 1.0;
  return request;
}

// Always carries cosHalfFeed(60, -10), plus a feed read from text when feeds > 1. std::get throws
// std::bad_variant_access if that reading is not a FeedText. With wantField false, only the budget
// is asked for.
radiation::AnalysisRequest budgetOnly(int feeds) {
  radiation::AnalysisRequest request;
  request.feeds.push_back(radiation::cosHalfFeed(60.0, -10.0));
  if (feeds > 1) {
    request.feeds.push_back(radiation::analyticFeed(std::get<radiation::FeedText>(radiation::readFeedText("cosq:80,-12"))));
  }
  request.frequencyGHz = 30.0;
  request.metresPerUnit = 0.01;
  request.lossTangent = 0.001;
  request.wantField = false;
  return request;
}

void analyseLoop(benchmark::State& state, const lens::LensRequest& lens, int feeds) {
  // Built once, outside the timed loop, so each iteration times only analyse.
  const auto request = budgetOnly(feeds);
  for (auto _ : state) {
    auto analysis = radiation::analyse(lens, request);
    benchmark::DoNotOptimize(analysis);
    // Overwritten every iteration, so the counter shows the sample count of the last run.
    state.counters["radii"] = static_cast<double>(analysis.samples);
  }
}

void BM_AnalyseFlatInnerSilicon(benchmark::State& state) {
  analyseLoop(state, lensOf(11.7, lens::Side::Inner, lens::Surface::Flat), 2);
}
void BM_AnalyseFlatInner256(benchmark::State& state) {
  analyseLoop(state, lensOf(2.56, lens::Side::Inner, lens::Surface::Flat), 2);
}
void BM_AnalyseSphereNearTotalReflection(benchmark::State& state) {
  auto lens = lensOf(2.56, lens::Side::Inner, lens::Surface::Sphere);
  // lensOf leaves center at its default, so the sphere case sets it to 0 itself.
  lens.center = 0.0;
  analyseLoop(state, lens, 2);
}
// The hyperbolic example: a 75 dB aperture taper asks for the finest sampling.
void BM_AnalyseHyperbolic(benchmark::State& state) {
  // This is the only case run with a single feed.
  analyseLoop(state, lensOf(2.56, lens::Side::Outer, lens::Surface::Flat), 1);
}
BENCHMARK(BM_AnalyseFlatInnerSilicon)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalyseFlatInner256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalyseSphereNearTotalReflection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalyseHyperbolic)->Unit(benchmark::kMicrosecond);

}  // namespace
