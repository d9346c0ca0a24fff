// The patterns of a large aperture field, the program against a plain
// numpy/scipy script of the same integral (bench/pattern_reference.py:
// trapezoid over the samples, scipy's J0 and J2).
//
// The field: 3501 samples over an aperture 100 wavelengths across, a_E =
// 0.3 + 0.7 (1 - t^2) and a_H = a_E (1 - 0.2 t^2) at t = rho/R, so all three
// cuts (1801 angles each) carry a lobe structure. The script runs once; its
// compute time alone (wall and CPU, without Python's start, imports and file
// work) is set against the program's whole process (`lensdesign pattern`
// reading the field and writing the cuts as CSV), timed per iteration:
//   ratio_cpu  = script compute CPU / program process CPU (user + system),
//   ratio_wall = script compute wall / program process wall.
// On a shared machine the CPU ratio is the steadier of the two.
// max_diff_db is the largest difference between the two sets of cuts over
// the main beam and the first five sidelobes of each cut (points within 10 dB
// of their lobe's peak: the nulls themselves have no dB accuracy).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int SAMPLES = 3501;
constexpr double RADIUS_MM = 50.0;                  // 100 wavelengths across at 1 mm
constexpr const char* FREQUENCY_GHZ = "299.792458";  // a wavelength of 1 mm

struct ChildTime {
  double wall = 0.0, cpu = 0.0;
  int status = -1;
};

ChildTime runChild(const std::vector<std::string>& arguments, const std::string& output) {
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  ChildTime time;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return time;
  int raw = 0;
  rusage usage{};
  wait4(pid, &raw, 0, &usage);
  time.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  time.cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  time.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  posix_spawn_file_actions_destroy(&actions);
  return time;
}

fs::path writeField(const fs::path& folder) {
  const fs::path path = folder / "field.csv";
  std::ofstream out(path);
  out << "rho,amplitude,amplitude_h\n";
  char line[128];
  for (int i = 0; i < SAMPLES; ++i) {
    const double t = static_cast<double>(i) / (SAMPLES - 1), e = 0.3 + 0.7 * (1.0 - t * t);
    std::snprintf(line, sizeof line, "%.9f,%.9f,%.9f\n", RADIUS_MM * t, e, e * (1.0 - 0.2 * t * t));
    out << line;
  }
  return path;
}

// Columns of a CSV after its header, from the given first column on.
std::vector<std::vector<double>> columns(const fs::path& path, std::size_t first) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  std::vector<std::vector<double>> out;
  while (std::getline(in, line)) {
    std::stringstream row(line);
    std::string cell;
    std::vector<double> values;
    while (std::getline(row, cell, ',')) values.push_back(std::stod(cell));
    if (out.empty()) out.resize(values.size() - first);
    for (std::size_t c = first; c < values.size(); ++c) out[c - first].push_back(values[c]);
  }
  return out;
}

// Largest |a - b| over the main beam and first five sidelobes of the reference cut b.
double lobeDifference(const std::vector<double>& a, const std::vector<double>& b) {
  double worst = 0.0;
  std::size_t low = 0, lobes = 0;
  for (std::size_t i = 1; i + 1 < b.size() && lobes < 6; ++i) {
    if (!(b[i] < b[i - 1] && b[i] <= b[i + 1])) continue;  // the end of a lobe: a null
    const double peak = *std::max_element(b.begin() + low, b.begin() + i + 1);
    for (std::size_t j = low; j <= i; ++j) {
      if (b[j] > peak - 10.0) worst = std::max(worst, std::abs(a[j] - b[j]));
    }
    low = i;
    ++lobes;
  }
  return worst;
}

void BM_PatternAgainstScript(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("lens-pattern-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path field = writeField(folder);
  const std::string reference = (folder / "reference.csv").string(), script = (folder / "script.txt").string();
  if (runChild({"/usr/bin/python3", LENS_PATTERN_SCRIPT, field.string(), "1.0", reference}, script).status != 0) {
    state.SkipWithError("the numpy/scipy script did not run (python3-numpy, python3-scipy)");
    return;
  }
  double scriptWall = 0.0, scriptCpu = 0.0;
  std::ifstream(script) >> scriptWall >> scriptCpu;

  const std::string cuts = (folder / "cuts.csv").string();
  const std::vector<std::string> program = {LENS_PROGRAM, "pattern", "--aperture-field", field.string(),
                                            "--frequency", FREQUENCY_GHZ, "--unit", "mm", "--pattern", cuts};
  double wall = 0.0, cpu = 0.0;
  for (auto _ : state) {
    const ChildTime time = runChild(program, (folder / "summary.txt").string());
    if (time.status != 0) {
      state.SkipWithError("lensdesign pattern failed");
      break;
    }
    wall += time.wall;
    cpu += time.cpu;
    state.SetIterationTime(time.wall);
  }
  const auto ours = columns(cuts, 2), theirs = columns(reference, 1);
  double difference = 0.0;
  for (std::size_t c = 0; c < 3; ++c) difference = std::max(difference, lobeDifference(ours[c], theirs[c]));
  const double n = static_cast<double>(state.iterations());
  state.counters["program_wall_s"] = wall / n;
  state.counters["program_cpu_s"] = cpu / n;
  state.counters["script_wall_s"] = scriptWall;
  state.counters["script_cpu_s"] = scriptCpu;
  state.counters["ratio_wall"] = scriptWall / (wall / n);
  state.counters["ratio_cpu"] = scriptCpu / (cpu / n);
  state.counters["max_diff_db"] = difference;
  fs::remove_all(folder);
}
BENCHMARK(BM_PatternAgainstScript)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
