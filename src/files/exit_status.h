// The program's exit statuses, in one place, and the stop that carries one.
#pragma once

#include <stdexcept>
#include <string>

namespace files {

inline constexpr int EXIT_DONE = 0;        // the session or command ran to its end
inline constexpr int EXIT_UNSUPPORTED_DEVICE = 1;  // the dialogue: plot device 1 asked for
inline constexpr int EXIT_IO_ERROR = 2;    // unreadable reply, early end of input, a file not opened or written
inline constexpr int EXIT_NO_LENS = 3;     // design: no lens (or aperture budget) exists for the options
inline constexpr int EXIT_USAGE = 64;      // the command line cannot be read (unknown option, missing value)
inline constexpr int EXIT_INTERNAL = 70;   // an unexpected failure inside the program

// After an interrupt: 128 + the signal number, as a shell reports a program
// the signal ended.
constexpr int exitStatusAfterSignal(int signal) { return 128 + signal; }

// A refusal that ends the run after its message has been written, with the
// given exit status.
class StopRun : public std::runtime_error {
 public:
  StopRun(int status, const std::string& what) : std::runtime_error(what), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

}  // namespace files
