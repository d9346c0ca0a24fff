// The physical-optics far field of a lens 30 wavelengths across fed 2
// wavelengths off the axis: the currents on the radiation-side face, the
// forward hemisphere on a 1 degree grid and the principal cuts through the
// beam, on one thread and on two (the wall time is what counts).
#include <benchmark/benchmark.h>

#include <variant>

#include "physical_optics/po_far_field.h"

namespace {

physical_optics::PoRequest offsetFeed(int threads) {
  physical_optics::PoRequest request;
  request.lens.epsilon = 2.5;
  request.lens.radius = 15.0;  // aperture 31.6 wavelengths
  request.lens.edgeDistance = 25.0;
  request.lens.edgeThickness = 1.0;
  request.feed.feed = radiation::analyticFeed(std::get<radiation::FeedText>(radiation::readFeedText("cosq:60,-10")));
  request.feed.offset = {2.0, 0.0, 0.0};
  request.wavelength = 1.0;
  request.threads = threads;
  return request;
}

void BM_PoHemisphereAndCuts(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const auto request = offsetFeed(threads);
  std::vector<double> theta, phi, cutTheta;
  for (int t = 0; t <= 90; ++t) theta.push_back(t);
  for (int p = 0; p < 360; ++p) phi.push_back(p);
  for (int t = -90; t <= 90; ++t) cutTheta.push_back(t);
  for (auto _ : state) {
    const physical_optics::PoFarField field(request);
    auto hemisphere = physical_optics::patternGrid(field, theta, phi, threads);
    // The principal cuts, theta from -90 to 90 deg in the planes phi = 0 and 90 deg.
    auto cuts = physical_optics::patternGrid(field, cutTheta, {0.0, 90.0}, threads);
    benchmark::DoNotOptimize(hemisphere);
    benchmark::DoNotOptimize(cuts);
  }
}

}  // namespace

BENCHMARK(BM_PoHemisphereAndCuts)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
