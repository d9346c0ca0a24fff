// The way a run ends: the dialogue runs inside runSession, which turns every
// stop (an input/output error, a refusal, an interrupt) into one line on the
// error stream and the exit status, after closing every file so that each
// keeps what was written.
#pragma once

#include <functional>
#include <iosfwd>

#include "records/channels.h"

namespace records {

// Runs the session and returns the exit status: 0, 2 for the input/output
// error, 128 + the signal for an interrupt, or a refusal's own status.
int runSession(Channels& channels, std::ostream& errors, const std::function<void()>& session);

// Tells the channel table which files the process's standard input and output
// are, so that no channel opens them.
void noteStandardConsole(Channels& channels);

}  // namespace records
