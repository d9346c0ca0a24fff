// A helper program beside the running program, run with its standard input,
// output and error on pipes: the STEP writer (lensdesign-step). While one is
// running, a write to a helper that has ended is a failed write, never
// SIGPIPE: the signal is held on the calling thread and dropped when the
// helper is reaped.
//
// The helper's output and error are read together, whatever it writes to
// either, so a helper filling one pipe while this program waits on the other
// cannot block both. Under supervision a helper is ended (SIGTERM to its
// process group, SIGKILL after a grace period, then reaped) when its time is
// up, when it writes more than it may, or when a stop signal is noted; the
// ending says which. A helper runs in its own process group, so a terminal's
// Ctrl-C reaches this program alone and the stop is handled here; should the
// program be ended at once (a second interrupt) the group is killed first.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace app {

// Where a helper program is: an absolute path, or empty with the reason.
struct HelperLocation {
  std::string path;
  std::string problem;
};

// The helper beside the running program (found through /proc/self/exe), else
// in the folder the program is installed to (fixed when it was built). A
// helper is never looked up by a bare name, which would run whatever lies in
// the current folder.
HelperLocation findHelper(const std::string& name);
// The same from given places: `self` the program's path as read (empty when it
// could not be read), `installFolder` the build's install folder.
HelperLocation findHelperFrom(const std::string& self, const std::string& installFolder, const std::string& name);

// The path of findHelper, or empty when there is none.
std::string helperBeside(const std::string& name);

// What a helper may do before it is ended. The defaults leave it alone.
struct Supervision {
  std::chrono::milliseconds timeLimit = std::chrono::milliseconds::zero();  // zero: no limit
  bool endOnStopSignal = false;  // a noted SIGINT, SIGTERM or SIGHUP ends it
  std::size_t outputLimit = std::numeric_limits<std::size_t>::max();  // bytes on its standard output
};

class HelperProcess {
 public:
  // Starts the program at path with the arguments; started() says whether it
  // runs, problem() why not.
  explicit HelperProcess(const std::string& path, Supervision supervision = {},
                         const std::vector<std::string>& arguments = {});
  // Closes the pipes (a helper reading its input sees its end) and reaps the
  // helper, ending it as supervision would if it is still running.
  ~HelperProcess();
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  bool started() const { return started_; }
  const std::string& problem() const { return problem_; }
  pid_t pid() const { return pid_; }

  bool send(const std::string& bytes);
  void closeInput();
  // The next line of the helper's output without its newline; false at its end.
  bool readLine(std::string& line);
  // The rest of its output.
  std::string readRest();

  // Why supervision ended the helper.
  enum class Cut { None, StopSignal, TimeLimit, OutputLimit };

  // How the helper ended: its output and error read to their ends, then its status.
  struct Ending {
    bool exitedWithZero = false;
    std::string errorLine;  // the first line it wrote there, if any
    std::string how;        // "was stopped by signal 9", "failed with status 1"
    Cut cut = Cut::None;
    int stopSignal = 0;     // the stop signal noted when it ended (also when it ended by itself)
  };
  Ending finish();

 private:
  void pump();
  std::size_t readReady(int& fd, std::string& into, std::size_t limit);
  void superviseNow();
  void endHelper(Cut cut);
  bool reapedWithin(std::chrono::milliseconds wait);
  void reap();
  void closePipes();

  Supervision supervision_;
  std::chrono::steady_clock::time_point deadline_;
  std::string problem_;
  bool started_ = false;
  pid_t pid_ = -1;    // the helper's process id, kept after it is reaped
  pid_t child_ = -1;  // the helper while it is not reaped
  int input_ = -1, output_ = -1, errors_ = -1;
  std::string buffered_, errorText_;
  sigset_t maskBefore_{};
  int status_ = 0;
  Cut cut_ = Cut::None;
};

}  // namespace app
