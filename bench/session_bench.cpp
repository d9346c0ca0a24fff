// The large session as a user runs it: the built program, on the reply file
// bench/large-session.txt, designs 3501 samples, exports both faces with 1000
// grooves each, draws a dashed face graph and the lens with all 7001 rays, and
// graphs two aperture analyses on one page (about 2.4 MB in 77,000 records,
// the console included). Its CPU time (user + system of the child) is set
// against writing the same records to the same files through a plain FILE*,
// the least any program that writes them must pay.
//
// The reply file, group by group: output file; inner face flat, dielectric
// constant 2.56, radius 10, edge 10, thickness 1, step 10/3500 (N = 3501); tor
// file at radius 100 mm, 1000 grooves of depth 0.5 on each face; face 2 graphed
// with pattern 2 (dashed) on a new layout; the picture with every ray
// (series, modulo 1); aperture analyses at 30 and 60 degrees (-10 dB), both
// curves on one graph; no further design.
//
// Two ratios are reported. "ratio" sets the program against the writes alone,
// done inside this process. "ratio_with_start" adds to the writes the start of
// the least program there is (lens_bench_floor: main returns at once, linked
// like the program), since any program that writes the files must first be
// started, and the program's figure includes its own start.
//
// The children are started with posix_spawn, which shares this process's
// memory until the exec: a fork would copy this process's page tables and
// charge their teardown to the child, a cost of the benchmark, not of the
// program.
//
// Another build of the program can be measured against the same baseline by
// naming it in LENS_BENCH_PROGRAM: a build with LENS_HUGE_PAGE_HEAP off shows
// what the huge-page heap buys.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The console answers 1 (reply file) and names the reply file.
constexpr const char* SESSION_NAME = "large-session.txt";
constexpr const char* CONSOLE_INPUT = "console-input.txt";
constexpr const char* CONSOLE_OUTPUT = "console.txt";
constexpr const char* CONSOLE_ERRORS = "console-errors.txt";

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool writeWhole(const fs::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
  return static_cast<bool>(out);
}

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "lens-session-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool made() const { return !path_.empty(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct ChildRun {
  std::string failure;  // empty when the program ended with status 0
  double cpuSeconds = 0.0;
};

double seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + 1e-6 * static_cast<double>(time.tv_usec);
}

// What the child does before the exec: work in the folder, with standard
// input, output and error on files of the folder.
class SpawnActions {
 public:
  explicit SpawnActions(const fs::path& folder) {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str());
    ::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, CONSOLE_INPUT, O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, CONSOLE_OUTPUT,
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, CONSOLE_ERRORS,
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

// Runs the program in the folder and takes the child's user + system time.
ChildRun runProgram(const std::string& program, const fs::path& folder) {
  ChildRun run;
  const SpawnActions actions(folder);
  char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  if (const int failure =
          ::posix_spawn(&pid, program.c_str(), actions.get(), nullptr, arguments, environ)) {
    run.failure = "cannot start " + program + ": " + std::strerror(failure);
    return run;
  }
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      run.failure = std::string("wait4 failed: ") + std::strerror(errno);
      return run;
    }
  }
  run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  if (!WIFEXITED(status)) {
    run.failure = "the program was killed by signal " + std::to_string(WTERMSIG(status));
  } else if (WEXITSTATUS(status) != 0) {
    run.failure = "the program ended with status " + std::to_string(WEXITSTATUS(status)) + ": " +
                  readWhole(folder / CONSOLE_ERRORS);
  }
  return run;
}

// One file the program wrote, cut into records (each with its line end).
struct WrittenFile {
  fs::path path;
  std::vector<std::string> records;
  std::size_t bytes = 0;
};

std::vector<std::string> recordsOf(const std::string& contents) {
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < contents.size()) {
    const std::size_t end = contents.find('\n', start);
    const std::size_t next = end == std::string::npos ? contents.size() : end + 1;
    records.push_back(contents.substr(start, next - start));
    start = next;
  }
  return records;
}

// Every file of the folder except the session's own input and the error stream.
std::vector<WrittenFile> writtenFiles(const fs::path& folder) {
  std::vector<WrittenFile> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name == SESSION_NAME || name == CONSOLE_INPUT || name == CONSOLE_ERRORS) continue;
    WrittenFile file;
    file.path = entry.path();
    const std::string contents = readWhole(entry.path());
    file.bytes = contents.size();
    file.records = recordsOf(contents);
    files.push_back(std::move(file));
  }
  return files;
}

double processCpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The baseline: each file opened (truncated), its records written one by one
// through a plain FILE*, closed. Returns the CPU seconds taken, or nothing
// when a file could not be written.
std::optional<double> writeRecordsPlainly(const std::vector<WrittenFile>& files) {
  const double start = processCpuSeconds();
  for (const WrittenFile& file : files) {
    std::FILE* out = std::fopen(file.path.c_str(), "wb");
    if (out == nullptr) return std::nullopt;
    for (const std::string& record : file.records) {
      std::fwrite(record.data(), 1, record.size(), out);
    }
    if (std::fclose(out) != 0) return std::nullopt;
  }
  return processCpuSeconds() - start;
}

// Copies the reply file and the console answers into the folder.
std::string prepareSession(const fs::path& folder) {
  if (!fs::exists(LENS_SESSION)) return std::string("reply file missing: ") + LENS_SESSION;
  std::error_code error;
  fs::copy_file(LENS_SESSION, folder / SESSION_NAME, error);
  if (error) return "cannot copy the reply file: " + error.message();
  if (!writeWhole(folder / CONSOLE_INPUT, std::string("1\n") + SESSION_NAME + "\n")) {
    return "cannot write the console input";
  }
  return {};
}

// The least program: started, it returns at once.
std::string floorMissing() {
  if (fs::exists(LENS_FLOOR_PROGRAM)) return {};
  return std::string("program missing: ") + LENS_FLOOR_PROGRAM + " (build the lens_bench target)";
}

// The built program, or another build of it named by LENS_BENCH_PROGRAM
// (to compare link options or a change against the same baseline).
std::string programPath() {
  // Absolute, as the program is started in the scratch folder.
  const char* chosen = std::getenv("LENS_BENCH_PROGRAM");
  return fs::absolute(chosen != nullptr && *chosen != '\0' ? chosen : LENS_PROGRAM).string();
}

std::string programMissing(const std::string& program) {
  if (fs::exists(program)) return {};
  return "program missing: " + program + " (build the lensdesign target)";
}

void BM_LargeSession(benchmark::State& state) {
  const std::string program = programPath();
  ScratchFolder folder;
  std::string failure = programMissing(program);
  if (failure.empty()) failure = floorMissing();
  if (failure.empty() && !folder.made()) failure = "cannot make a scratch folder";
  if (failure.empty()) failure = prepareSession(folder.path());
  // A first run, untimed, shows which files the session writes and their records.
  if (failure.empty()) failure = runProgram(program, folder.path()).failure;
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  const std::vector<WrittenFile> files = writtenFiles(folder.path());

  double programSeconds = 0.0;
  double writeSeconds = 0.0;
  double floorSeconds = 0.0;
  for (auto _ : state) {
    const ChildRun run = runProgram(program, folder.path());
    const std::optional<double> plain = writeRecordsPlainly(files);
    const ChildRun floor = runProgram(LENS_FLOOR_PROGRAM, folder.path());
    const std::string& failed = !run.failure.empty() ? run.failure : floor.failure;
    if (!failed.empty() || !plain) {
      state.SkipWithError(failed.empty() ? "cannot write the baseline files" : failed.c_str());
      break;
    }
    state.SetIterationTime(run.cpuSeconds);
    programSeconds += run.cpuSeconds;
    writeSeconds += *plain;
    floorSeconds += floor.cpuSeconds;
  }
  if (state.error_occurred() || state.iterations() == 0) return;

  std::size_t bytes = 0;
  std::size_t records = 0;
  for (const WrittenFile& file : files) {
    bytes += file.bytes;
    records += file.records.size();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["program_ms"] = 1e3 * programSeconds / iterations;
  state.counters["plain_write_ms"] = 1e3 * writeSeconds / iterations;
  state.counters["start_floor_ms"] = 1e3 * floorSeconds / iterations;
  state.counters["ratio"] = writeSeconds > 0.0 ? programSeconds / writeSeconds : 0.0;
  state.counters["ratio_with_start"] = programSeconds / (writeSeconds + floorSeconds);
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_LargeSession)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor under every session: starting the program, one prompt, and the
// input error at the end of an empty console.
void BM_ProgramStartUp(benchmark::State& state) {
  const std::string program = programPath();
  ScratchFolder folder;
  std::string failure = programMissing(program);
  if (failure.empty() && !folder.made()) failure = "cannot make a scratch folder";
  if (failure.empty() && !writeWhole(folder.path() / CONSOLE_INPUT, "")) {
    failure = "cannot write the console input";
  }
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  for (auto _ : state) {
    const ChildRun run = runProgram(program, folder.path());
    // The empty console ends the run with an input error, as it should.
    if (run.failure.rfind("the program ended with status", 0) != 0) {
      state.SkipWithError(run.failure.empty() ? "the program did not stop on an empty console"
                                              : run.failure.c_str());
      break;
    }
    state.SetIterationTime(run.cpuSeconds);
  }
}
BENCHMARK(BM_ProgramStartUp)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
