// The one way the tests start a program: the built program (or a copy, its
// helper, a script) in a folder, with its arguments as given and no shell
// between. Its console is either kept in files of its own, to be read when it
// ends, or held on pipes, for tests that act while it waits at a prompt; in
// either case it can be signalled while it runs.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "temp_folder.h"

namespace lenstest {

// What a run left on its console, and how it ended.
struct ProgramRun {
  int status = -1;          // exit status; -1 when a signal ended it
  std::string out;          // standard output
  std::string errors;       // standard error
  long peakKilobytes = 0;   // its largest resident set
};
using CommandRun = ProgramRun;

// How a program is started.
struct Invocation {
  std::vector<std::string> arguments{};
  // Typed at the console: written to console-input.txt in the folder and read
  // from there (the dialogue refuses that name as an output file). Without
  // it, standard input is /dev/null.
  std::optional<std::string> consoleInput{};
  std::string program = LENS_PROGRAM;
  // Where standard output goes instead of being kept, such as /dev/full.
  std::string outputTo{};
  // A full disk: writes past this size fail with EFBIG.
  rlim_t fileSizeLimit = RLIM_INFINITY;
  // The console on pipes held by the test (type, waitFor), standard error in
  // a file of the runner's own; else both streams in files of its own.
  bool consoleOnPipes = false;
};

// Polls `condition` until it holds or `deadline` passes; says whether it held.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::seconds deadline = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A program running in a folder. Its console files live in a folder of the
// runner's own, so the work folder holds only what the program writes (and
// console-input.txt where the run has console input).
class RunningProgram {
 public:
  // The built program at its prompts, its console on pipes.
  explicit RunningProgram(const TempFolder& folder) : RunningProgram(folder, Invocation{.consoleOnPipes = true}) {}

  RunningProgram(const TempFolder& folder, const Invocation& how) {
    if (how.consoleInput) folder.file("console-input.txt", *how.consoleInput);
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if (how.consoleOnPipes && (::pipe(in) != 0 || ::pipe(out) != 0)) throw std::runtime_error("pipe");
    std::vector<std::string> words{how.program};
    words.insert(words.end(), how.arguments.begin(), how.arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string input = how.consoleInput ? folder.name("console-input.txt") : "/dev/null";
    const std::string output = how.outputTo.empty() ? streams_.name("out") : how.outputTo;
    const std::string errors = streams_.name("errors");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      // Only calls safe between fork and exec from here on.
      if (how.consoleOnPipes) {
        ::close(in[1]);
        ::close(out[0]);
        becomes(in[0], 0);
        becomes(out[1], 1);
      } else {
        becomes(::open(input.c_str(), O_RDONLY), 0);
        becomes(::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
      }
      becomes(::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      if (::chdir(folder.path().c_str()) != 0) ::_exit(99);
      if (how.fileSizeLimit != RLIM_INFINITY) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{how.fileSizeLimit, how.fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      ::execv(argv[0], argv.data());
      ::_exit(98);
    }
    if (how.consoleOnPipes) {
      ::close(in[0]);
      ::close(out[1]);
      toProgram_ = in[1];
      fromProgram_ = out[0];
    } else {
      outputKept_ = how.outputTo.empty();
    }
  }
  ~RunningProgram() {
    closeInput();
    closeConsoleOutput();
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  void type(const std::string& text) {
    ASSERT_EQ(::write(toProgram_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Reads the console until it has shown `text` (or 20 seconds pass).
  bool waitFor(const std::string& text) {
    const auto shown = [&] {
      readConsole(100);
      return shown_.find(text) != std::string::npos || fromProgram_ < 0;
    };
    return waitUntil(shown, std::chrono::seconds(20)) && shown_.find(text) != std::string::npos;
  }
  void closeConsoleOutput() {
    if (fromProgram_ >= 0) ::close(fromProgram_);
    fromProgram_ = -1;
  }
  void signal(int number) { ::kill(pid_, number); }
  pid_t pid() const { return pid_; }

  // Waits for the end, reading the console on pipes to its end meanwhile
  // (the console input stays open: a signal, not the end of input, ends a
  // program waiting at a prompt).
  ProgramRun wait() {
    while (fromProgram_ >= 0) readConsole(-1);
    int raw = 0;
    rusage usage{};
    ::wait4(pid_, &raw, 0, &usage);
    pid_ = -1;
    ProgramRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = outputKept_ ? readFile(streams_.name("out")) : shown_;
    run.errors = readFile(streams_.name("errors"));
    run.peakKilobytes = usage.ru_maxrss;
    return run;
  }
  // The exit status, or -1 when the program did not exit by itself.
  int status() { return wait().status; }
  // What it has written to standard error so far.
  std::string errors() const { return readFile(streams_.name("errors")); }

 private:
  // In the child: `descriptor` becomes the stream `number`, leaving no copy open.
  static void becomes(int descriptor, int number) {
    if (descriptor == number) return;
    ::dup2(descriptor, number);
    ::close(descriptor);
  }
  void closeInput() {
    if (toProgram_ >= 0) ::close(toProgram_);
    toProgram_ = -1;
  }
  // Appends what the console shows within `milliseconds` (-1: until it shows
  // something); closes the pipe at its end.
  void readConsole(int milliseconds) {
    if (fromProgram_ < 0) return;
    pollfd ready{fromProgram_, POLLIN, 0};
    if (::poll(&ready, 1, milliseconds) <= 0) return;
    char buffer[4096];
    const ssize_t n = ::read(fromProgram_, buffer, sizeof buffer);
    if (n <= 0) {
      closeConsoleOutput();
      return;
    }
    shown_.append(buffer, static_cast<size_t>(n));
  }

  TempFolder streams_;  // the console files
  pid_t pid_ = -1;
  int toProgram_ = -1;
  int fromProgram_ = -1;
  bool outputKept_ = false;
  std::string shown_;  // the console on pipes, as read so far
};

}  // namespace lenstest
