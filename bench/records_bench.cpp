// The record output path on its own: integer and scientific fields, and whole
// plot-move and tor-node records written through the channel table to a file,
// in the numbers the large session writes them (about 50,000 moves, 12,000
// nodes). Only interfaces the record layer has long had are used, so that
// older builds can be measured with the same file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "records/channels.h"
#include "records/format.h"

namespace {

// Plot positions in plotter units, as the lens picture writes them.
std::vector<int32_t> plotUnits(size_t count) {
  std::mt19937 random(11u);
  std::uniform_int_distribution<int32_t> unit(0, 10160);
  std::vector<int32_t> values(count);
  for (auto& v : values) v = unit(random);
  return values;
}

// Coordinates of a tor file: millimetres of a lens some 100 mm across.
std::vector<float> lensCoordinates(size_t count) {
  std::mt19937 random(12u);
  std::uniform_real_distribution<float> mm(-20.0f, 100.0f);
  std::vector<float> values(count);
  for (auto& v : values) v = mm(random);
  return values;
}

void BM_IntegerFields(benchmark::State& state) {
  const auto values = plotUnits(10000);
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (const int32_t v : values) records::appendI(out, 6, v);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_IntegerFields);

void BM_ScientificFields(benchmark::State& state) {
  const auto values = lensCoordinates(10000);
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (const float v : values) records::appendE(out, 12, 4, v);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_ScientificFields);

// A channel table with one output file in a fresh folder.
class FileChannel {
 public:
  explicit FileChannel(int32_t channel)
      : folder_(std::filesystem::temp_directory_path() /
                ("lens_records_bench_" + std::to_string(::getpid()))),
        channels_(in_, out_),
        channel_(channel) {
    std::filesystem::create_directories(folder_);
    channels_.openWrite(channel_, (folder_ / "records").string());
  }
  ~FileChannel() {
    channels_.closeAll();
    std::filesystem::remove_all(folder_);
  }
  records::Channels& channels() { return channels_; }

 private:
  std::filesystem::path folder_;
  std::istringstream in_;
  std::ostringstream out_;
  records::Channels channels_;
  int32_t channel_;
};

void BM_PlotMoveRecords(benchmark::State& state) {
  const auto units = plotUnits(50000);
  FileChannel file(records::PLOT_FILE);
  for (auto _ : state) {
    for (size_t i = 0; i + 1 < units.size(); i += 2) {
      file.channels().write(records::PLOT_FILE, i % 4 ? "PD;PA" : "PU;PA",
                            records::FieldI{6, units[i]}, ',', records::FieldI{6, units[i + 1]},
                            ';');
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(units.size() / 2));
}
BENCHMARK(BM_PlotMoveRecords)->Unit(benchmark::kMicrosecond);

void BM_TorNodeRecords(benchmark::State& state) {
  const auto coordinates = lensCoordinates(24000);
  FileChannel file(records::TOR_FILE);
  for (auto _ : state) {
    int32_t node = 0;
    for (size_t i = 0; i + 1 < coordinates.size(); i += 2) {
      ++node;
      file.channels().write(records::TOR_FILE, records::FieldX{4}, records::FieldI{5, node},
                            "  ", "\"", "ref(ZLOFF)+", records::FieldE{12, 4, coordinates[i]},
                            "\"", records::FieldX{3}, records::FieldE{12, 4, coordinates[i + 1]});
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(coordinates.size() / 2));
}
BENCHMARK(BM_TorNodeRecords)->Unit(benchmark::kMicrosecond);

}  // namespace
