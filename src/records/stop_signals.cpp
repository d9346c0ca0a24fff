#include "records/stop_signals.h"

#include <csignal>

#include "records/channels.h"

namespace records {
namespace {

// The one piece of state a signal handler may touch. It is process-wide by
// nature: a signal belongs to the process, not to an object.
volatile std::sig_atomic_t noted = 0;

extern "C" void noteStopSignal(int signal) {
  if (noted == signal) {
    // Asked twice: stop now, as if no handler were installed.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  noted = signal;
}

const char* signalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

}  // namespace

void installStopSignals() {
  struct sigaction action {};
  action.sa_handler = noteStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read waiting at the console returns, and the stop is seen.
  action.sa_flags = 0;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // A closed console output shows up as a failed write instead of ending the run
  // before the files are written out.
  std::signal(SIGPIPE, SIG_IGN);
}

int pendingStopSignal() { return noted; }

void throwIfStopped() {
  const int signal = noted;
  if (signal == 0) return;
  throw StopRun(128 + signal, std::string("stopped by ") + signalName(signal) +
                                  "; every file keeps what was written before");
}

void clearStopSignal() { noted = 0; }

}  // namespace records
