// A helper program beside the running program, run with its standard input,
// output and error on pipes: the STEP writer (lensdesign-step). While one is
// running, a write to a helper that has ended is a failed write, never
// SIGPIPE: the signal is held on the calling thread and dropped when the
// helper is reaped.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

namespace app {

// The path of a helper program in the running program's folder.
std::string helperBeside(const std::string& name);

class HelperProcess {
 public:
  // Starts the program at path; started() says whether it runs, problem() why not.
  explicit HelperProcess(const std::string& path);
  // Closes the pipes (a helper reading its input sees its end) and reaps the helper.
  ~HelperProcess();
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  bool started() const { return child_ > 0; }
  const std::string& problem() const { return problem_; }

  bool send(const std::string& bytes);
  void closeInput();
  // The next line of the helper's output without its newline; false at its end.
  bool readLine(std::string& line);
  // The rest of its output.
  std::string readRest();

  // How the helper ended: its error output read to the end, then its status.
  struct Ending {
    bool exitedWithZero = false;
    std::string errorLine;  // the first line it wrote there, if any
    std::string how;        // "was stopped by signal 9", "failed with status 1"
  };
  Ending finish();

 private:
  void reap();

  std::string problem_;
  pid_t child_ = -1;
  int input_ = -1, output_ = -1, errors_ = -1;
  std::string buffered_;
  sigset_t maskBefore_{};
  int status_ = 0;
};

}  // namespace app
