// Interrupts (SIGINT, SIGTERM, SIGHUP) end the run like any other stop: the
// signal handler only notes the signal, and the channel operations turn the
// note into a StopRun at the next read, write or prompt, so every file is
// closed with everything written before. A closed console output (SIGPIPE)
// becomes a failed write, the input/output error.
#pragma once

#include <sys/types.h>

#include <string>

namespace files {

// Installs the handlers. A second interrupt of any kind while the first is
// being handled ends the program at once, the way the second would end it
// without them.
void installStopSignals();

// The signal noted and not yet turned into a stop, or 0.
int pendingStopSignal();

// Throws the StopRun for a noted signal (status 128 + the signal number and a
// one-line message); does nothing when no signal is pending.
void throwIfStopped();

// Forgets a noted signal (tests raise signals to themselves).
void clearStopSignal();

// "SIGINT", "SIGTERM", "SIGHUP" ("a signal" for any other).
const char* signalName(int signal);

// Files that must not outlive the program: the temporary files of outputs
// being written. A second interrupt, which ends the program at once, removes
// them first. The path is copied; forget it before the file is renamed.
void removeOnAbort(const std::string& path);
void forgetOnAbort(const std::string& path);

// Helper programs that must not outlive the program: each runs in its own
// process group, which ending at once kills (SIGKILL) first. Up to eight at a
// time; the group of one more is not registered.
void killOnAbort(pid_t group);
void forgetKillOnAbort(pid_t group);

}  // namespace files
