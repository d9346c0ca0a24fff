// The built program running in a folder, its console on pipes held by the
// test, for tests that act while the program waits at a prompt.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "temp_folder.h"

namespace lenstest {

// The program running in a folder, its console on pipes held by the test.
class RunningProgram {
 public:
  explicit RunningProgram(const TempFolder& folder) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      const int errors = ::open(folder.name("errors.txt").c_str(), O_WRONLY | O_CREAT, 0644);
      ::dup2(errors, 2);
      ::close(in[1]);
      ::close(out[0]);
      if (::chdir(folder.path().c_str()) != 0) ::_exit(99);
      ::execl(LENS_PROGRAM, LENS_PROGRAM, static_cast<char*>(nullptr));
      ::_exit(98);
    }
    ::close(in[0]);
    ::close(out[1]);
    toProgram_ = in[1];
    fromProgram_ = out[0];
  }
  ~RunningProgram() {
    if (toProgram_ >= 0) ::close(toProgram_);
    if (fromProgram_ >= 0) ::close(fromProgram_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void type(const std::string& text) {
    ASSERT_EQ(::write(toProgram_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Reads the console until it has shown `text` (or 20 seconds pass).
  bool waitFor(const std::string& text) {
    for (int tries = 0; tries < 200 && console_.find(text) == std::string::npos; ++tries) {
      pollfd ready{fromProgram_, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fromProgram_, buffer, sizeof buffer);
      if (n <= 0) break;
      console_.append(buffer, static_cast<size_t>(n));
    }
    return console_.find(text) != std::string::npos;
  }
  void closeConsoleOutput() {
    ::close(fromProgram_);
    fromProgram_ = -1;
  }
  void signal(int number) { ::kill(pid_, number); }
  pid_t pid() const { return pid_; }
  // The exit status, or -1 when the program did not exit by itself.
  int status() {
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
    pid_ = -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

 private:
  pid_t pid_ = -1;
  int toProgram_ = -1;
  int fromProgram_ = -1;
  std::string console_;
};

}  // namespace lenstest
