// Drawing a 7001-point curve with three spline points between samples in
// pattern 2 (0.05-inch steps) into a plot file, and the page furniture of
// that graph.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "graph/axes.h"
#include "graph/curves.h"
#include "graph/plot_dialogue.h"
#include "plot/plot_device.h"
#include "records/channels.h"

namespace {

// A plot file in a fresh folder and the samples of one lens-face-like curve.
class GraphPageBench {
 public:
  static constexpr int32_t N = 7001;

  // The members are initialised in declaration order: the console streams before channels_, and
  // channels_ before plot_. The declarations must keep that order because each member uses the one
  // before it.
  GraphPageBench()
      : folder_(std::filesystem::temp_directory_path() /
                ("graphbench-" + std::to_string(::getpid()))),
        channels_(consoleIn_, console_),
        plot_(channels_) {
    std::filesystem::create_directories(folder_);
    plot_.presetCharacterSize(plot::START_CHARACTER_SIZE);
    plot_.setFrame(graph::GRAPH_FRAME);
    for (int32_t i = 0; i < N; ++i) {
      // r runs evenly from -10 at i = 0 to 10 at i = 7000, in steps of 20/7000.
      const float r = -10.0f + 20.0f * static_cast<float>(i) / static_cast<float>(N - 1);
      x_.push_back(r);
      // The curve is an arc of radius sqrt(200) centred at height 10. It gives 0 at r = ±10 and
      // about -4.14 at r = 0, inside the window's y range of -5 to 0.
      y_.push_back(10.0f - std::sqrt(200.0f - r * r));
    }
  }
  // The page is closed before the folder is removed.
  ~GraphPageBench() {
    plot_.closePage();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // A new plot file, so every iteration writes the same records.
  void newPage() {
    // Every iteration reopens the same b.plt, so the file is rewritten instead of growing across
    // iterations.
    plot_.PINITF(2, (folder_ / "b.plt").string());
    plot_.PPEN(2);
    plot_.setPatternStep(0.05f);
  }

  // The window {-10, -5, 10, 0} matches the curve's x range and its y range of -5 to 0.
  void curve() { curves_.RAPLC(plot_, x_, y_, {-10.0f, -5.0f, 10.0f, 0.0f}, 3, 2); }

  void furniture() {
    plot_.PPEN(1);
    graph::GRIDL(plot_, channels_, {2.0f, 1.0f}, {-10.0f, -5.0f, 10.0f, 0.0f}, 1);
    graph::XSCALE(plot_, -10.0f, 2.0f, 10.0f);
    graph::YSCALE(plot_, -5.0f, 1.0f, 0.0f);
    graph::GRDLB(plot_, channels_, {2.0f, 1.0f}, {-10.0f, -5.0f, 10.0f, 0.0f}, 1.0f, 1.0f);
    graph::XNAME(plot_, "Radius", 6);
    graph::YNAME(plot_, "Height", 6);
  }

  // The page is closed first so its records are in the file before its size is read. The size is
  // that of the last iteration's page only.
  std::uintmax_t fileSize() {
    plot_.closePage();
    return std::filesystem::file_size(folder_ / "b.plt");
  }

 private:
  std::filesystem::path folder_;
  std::istringstream consoleIn_;
  std::ostringstream console_;
  records::Channels channels_;
  plot::PlotDevice plot_;
  graph::CurvePlotter curves_;
  std::vector<float> x_, y_;
};

void BM_Curve7001PointsThreeStepsPattern2(benchmark::State& state) {
  GraphPageBench page;
  for (auto _ : state) {
    page.newPage();
    page.curve();
  }
  // The size is read once, after timing, so the closing and stat stay out of the measured loop.
  state.counters["plot_bytes"] = static_cast<double>(page.fileSize());
}
BENCHMARK(BM_Curve7001PointsThreeStepsPattern2)->Unit(benchmark::kMillisecond);

void BM_CurveAndPageFurniture(benchmark::State& state) {
  GraphPageBench page;
  for (auto _ : state) {
    page.newPage();
    page.curve();
    page.furniture();
  }
  state.counters["plot_bytes"] = static_cast<double>(page.fileSize());
}
BENCHMARK(BM_CurveAndPageFurniture)->Unit(benchmark::kMillisecond);

}  // namespace
