// Designing the flat-inner-face lens (dielectric constant 2.56, radius 10,
// edge distance 10, edge thickness 1) with the full 3501 samples.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "dialogue_design/design_table.h"
#include "dialogue_design/synthesis.h"

namespace {

// The tables are members, so each synthesize() call writes into the same profile, half and
// pathLength buffers across iterations instead of allocating new ones.
struct FullDesign {
  dialogue_design::DesignParameters lens;
  dialogue_design::DerivedQuantities derived;
  // A step of 10/3500 divides the radius of 10 into 3500 intervals; sampleCount derives N from R
  // and h.
  float h = 10.0f / 3500.0f;
  int32_t N = 0;
  dialogue_design::LensProfile profile;
  dialogue_design::HalfTables half;
  dialogue_design::Samples pathLength;

  FullDesign() {
    lens.side = 1;
    lens.surfaceType = 1;
    lens.epsilon = 2.56f;
    lens.R = 10.0f;
    lens.D = 10.0f;
    lens.T = 1.0f;
    // The derived quantities depend only on the fixed parameters, so they are computed once here
    // and not inside the timed loop.
    derived = dialogue_design::deriveQuantities(lens);
    N = dialogue_design::sampleCount(lens.R, h);
  }

  dialogue_design::SynthesisResult synthesize() {
    return dialogue_design::synthesize(lens, derived, h, N, profile, half, pathLength);
  }
};

void BM_SynthesizeFullDesign(benchmark::State& state) {
  auto design = std::make_unique<FullDesign>();
  for (auto _ : state) {
    const auto result = design->synthesize();
    // DoNotOptimize and ClobberMemory keep the result and the writes into the member buffers from
    // being optimised away.
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
  state.counters["samples"] = design->N;
}
BENCHMARK(BM_SynthesizeFullDesign)->Unit(benchmark::kMicrosecond);

// The same, then the table header and every row written to a file (opened,
// written and closed in each iteration).
void BM_SynthesizeAndWriteTable(benchmark::State& state) {
  auto design = std::make_unique<FullDesign>();
  const auto path = std::filesystem::temp_directory_path() /
                    ("design_bench_" + std::to_string(::getpid()) + ".txt");
  // Channels needs console streams; empty string streams stand in for the console, so nothing
  // reaches the terminal.
  std::istringstream consoleIn;
  std::ostringstream consoleOut;
  records::Channels channels(consoleIn, consoleOut);
  for (auto _ : state) {
    const auto result = design->synthesize();
    channels.openWrite(records::OUTPUT_FILE, path.string());
    dialogue_design::writeTableHeader(channels, records::OUTPUT_FILE);
    // Rows are numbered from 1 through result.samples inclusive and read the half tables filled by
    // synthesize().
    for (int32_t i = 1; i <= result.samples; ++i) {
      dialogue_design::writeTableRow(channels, records::OUTPUT_FILE, design->half, design->pathLength, i);
    }
    channels.close(records::OUTPUT_FILE);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_SynthesizeAndWriteTable)->Unit(benchmark::kMicrosecond);

}  // namespace
