// The design command on a 3501-sample lens: the summary alone, and every CAD
// output but STEP (STL, 3MF, DXF, SVG, CSV), side by side. The meshes come
// from the exact faces, so the outputs should cost a few times the summary.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::string LENS = std::string(LENS_PROGRAM) +
                         " design --side inner --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 1"
                         " --samples 3501 --unit mm";

void runDesign(benchmark::State& state, const std::string& files) {
  const auto folder = std::filesystem::temp_directory_path() / ("mesh_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string command = "cd '" + folder.string() + "' && " + LENS + files + " > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("the design command failed");
  }
  std::filesystem::remove_all(folder);
}

void BM_DesignSummaryAlone(benchmark::State& state) { runDesign(state, ""); }
BENCHMARK(BM_DesignSummaryAlone)->Unit(benchmark::kMillisecond);

void BM_DesignEveryCadOutput(benchmark::State& state) {
  runDesign(state, " --stl lens.stl --3mf lens.3mf --dxf lens.dxf --svg lens.svg --csv lens.csv");
}
BENCHMARK(BM_DesignEveryCadOutput)->Unit(benchmark::kMillisecond);

void BM_DesignStlAlone(benchmark::State& state) { runDesign(state, " --stl lens.stl"); }
BENCHMARK(BM_DesignStlAlone)->Unit(benchmark::kMillisecond);

}  // namespace
