#include "files/stop_signals.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "files/exit_status.h"

namespace files {
namespace {

// The one piece of state a signal handler may touch. It is process-wide by
// nature: a signal belongs to the process, not to an object. Atomic, because
// the threads of a sweep read it while the handler may write it; lock-free,
// so that a handler may touch it.
std::atomic<int> noted{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The files to remove before ending at once: a list the handler may walk at
// any moment, so every change to it is one atomic store of a pointer (the
// handler interrupts the program; it never runs beside it).
struct AbortRemoval {
  std::atomic<char*> path{nullptr};
  std::atomic<AbortRemoval*> next{nullptr};
};
std::atomic<AbortRemoval*> removals{nullptr};

// The helpers' process groups to kill before ending at once; 0 is a free slot.
std::atomic<pid_t> helperGroups[8];

void killHelpersNow() {
  for (auto& group : helperGroups) {
    if (const pid_t id = group.load(); id > 0) ::kill(-id, SIGKILL);
  }
}

void removeFilesNow() {
  for (AbortRemoval* entry = removals.load(); entry != nullptr; entry = entry->next.load()) {
    if (const char* path = entry->path.load()) ::unlink(path);
  }
}

extern "C" void noteStopSignal(int signal) {
  if (noted != 0) {
    // Asked twice, by the same signal or another: stop now, as if no handler
    // were installed, by the second signal.
    killHelpersNow();
    removeFilesNow();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  noted = signal;
}

}  // namespace

const char* signalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

void removeOnAbort(const std::string& path) {
  auto* entry = new AbortRemoval;
  auto* copy = new char[path.size() + 1];
  std::memcpy(copy, path.c_str(), path.size() + 1);
  entry->path.store(copy);
  entry->next.store(removals.load());
  removals.store(entry);
}

void forgetOnAbort(const std::string& path) {
  std::atomic<AbortRemoval*>* link = &removals;
  for (AbortRemoval* entry = link->load(); entry != nullptr; entry = link->load()) {
    const char* stored = entry->path.load();
    if (stored != nullptr && path == stored) {
      entry->path.store(nullptr);
      delete[] stored;
      link->store(entry->next.load());
      delete entry;
      return;
    }
    link = &entry->next;
  }
}

void killOnAbort(pid_t group) {
  for (auto& slot : helperGroups) {
    pid_t free = 0;
    if (slot.compare_exchange_strong(free, group)) return;
  }
}

void forgetKillOnAbort(pid_t group) {
  for (auto& slot : helperGroups) {
    pid_t held = group;
    if (slot.compare_exchange_strong(held, 0)) return;
  }
}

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
  throw StopRun(exitStatusAfterSignal(signal), std::string("stopped by ") + signalName(signal) +
                                  "; every file keeps what was written before");
}

void clearStopSignal() { noted = 0; }

}  // namespace files
