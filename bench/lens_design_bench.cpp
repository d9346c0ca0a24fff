// The design command's work for a full-size lens: a 3501-sample silicon design
// (flat inner face, R 10, D 10, T 1) in double precision, then its STL solid
// with 360 segments, its CSV table and its radiation budget, in memory and to a file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lens/lens_synthesis.h"
#include "lens/lens_writers.h"
#include "radiation/analysis.h"

namespace {

lens::LensRequest silicon() {
  lens::LensRequest request;
  request.epsilon = 11.7;
  request.radius = 10.0;
  request.edgeDistance = 10.0;
  request.edgeThickness = 1.0;
  return request;
}

constexpr int64_t SAMPLES = 3501;

void BM_Synthesis3501(benchmark::State& state) {
  for (auto _ : state) {
    auto design = lens::synthesize(silicon(), 10.0 / (SAMPLES - 1), SAMPLES);
    benchmark::DoNotOptimize(design);
  }
}
BENCHMARK(BM_Synthesis3501)->Unit(benchmark::kMillisecond);

// The target of the command: design and its 360-segment STL, meshed from
// the exact faces at the default tolerance, written to a file.
void BM_DesignAndStl360ToFile(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("lens_design_bench_" + std::to_string(::getpid()) + ".stl");
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto design = lens::synthesize(silicon(), 10.0 / (SAMPLES - 1), SAMPLES);
    const double tolerance = 1e-4 * 2.0 * design.samples.back().r2;
    const auto plan = lens::meshPlan(lens::fineProfile(design.request, tolerance / 8), tolerance, 360);
    const std::string stl = lens::stlSolid(plan, {}, "lensdesign solid, unit mm");
    std::ofstream(path, std::ios::binary).write(stl.data(), static_cast<std::streamsize>(stl.size()));
    bytes = stl.size();
  }
  std::filesystem::remove(path);
  state.counters["stl_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DesignAndStl360ToFile)->Unit(benchmark::kMillisecond);

void BM_CsvAndBudget(benchmark::State& state) {
  const auto design = lens::synthesize(silicon(), 10.0 / (SAMPLES - 1), SAMPLES);
  radiation::AnalysisRequest request;
  request.feeds = {radiation::cosHalfFeed(30.0, -10.0)};
  request.frequencyGHz = 100.0;
  request.metresPerUnit = 1e-3;
  request.wantField = false;
  for (auto _ : state) {
    const std::string csv = lens::csvTable(design);
    const radiation::Analysis analysis = radiation::analyse(silicon(), request);
    benchmark::DoNotOptimize(csv.data());
    benchmark::DoNotOptimize(analysis.feeds.data());
  }
}
BENCHMARK(BM_CsvAndBudget)->Unit(benchmark::kMillisecond);

}  // namespace
