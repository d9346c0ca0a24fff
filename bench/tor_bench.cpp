// Export of a full-size design (3501 samples, both faces curved) with 1000
// grooves on each face: about 16,000 nodes written to a tor file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "dialogue_design/lens_profile.h"
#include "records/channels.h"
#include "records/dialogue_io.h"
#include "records/replies.h"
#include "tor/lentor.h"

namespace {

// A spherical feed face and a smooth radiation face out to R = 10.
std::unique_ptr<dialogue_design::HalfTables> fullSizeDesign(int32_t N, float R) {
  // The tables are indexed from 1 to N, as the loop below fills them.
  auto half = std::make_unique<dialogue_design::HalfTables>();
  half->side = 1;
  half->surfaceType = 2;
  // h = R/(N-1) puts the last sample at r = R; with N = 3501 and R = 10, h is about 0.002857. Face
  // 1 runs from z = 14.142 at r = 0 to 10 at r = 10. Face 2 runs from 19.5 to 12.5, with r2
  // reaching 11.
  const float h = R / static_cast<float>(N - 1);
  for (int32_t i = 1; i <= N; ++i) {
    const float r = static_cast<float>(i - 1) * h;
    half->r1(i) = r;
    half->z1(i) = std::sqrt(200.0f - r * r);
    half->r2(i) = 1.1f * r;
    half->z2(i) = 19.5f - 0.07f * r * r;
  }
  return half;
}

void BM_ExportFullSizeDesign(benchmark::State& state) {
  const int32_t N = dialogue_design::MAX_SAMPLES;
  const float R = 10.0f;
  const auto half = fullSizeDesign(N, R);
  const auto folder = std::filesystem::temp_directory_path() /
                      ("lens_tor_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string torPath = (folder / "lens.tor").string();
  // Console replies, one a line, with the tor path first. A fresh istringstream each iteration
  // starts them again from the top.
  const std::string replies = torPath + "\n100\n3\n0\n0.5\n1000\n-1\n0.5\n1000\n1\n";
  for (auto _ : state) {
    std::istringstream consoleIn(replies);
    std::ostringstream consoleOut;
    records::Channels channels(consoleIn, consoleOut);
    records::ReplyReader reader(channels);
    records::DialogueIo io(channels, reader);
    tor::LENTOR(io, *half, N, 2.56f, R);
  }
  // Read after the loop, so it reports the file as the last iteration left it.
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(torPath));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ExportFullSizeDesign)->Unit(benchmark::kMillisecond);

}  // namespace
