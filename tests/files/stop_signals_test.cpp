// The names and statuses an interrupt is reported with.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "files/exit_status.h"
#include "files/stop_signals.h"

namespace {

// A shell reports a program a signal ended as 128 + the signal's number:
// 130 for SIGINT (2), 143 for SIGTERM (15), 129 for SIGHUP (1) on Linux.
TEST(StopSignals, NameAndStatusOfEachSignal) {
  struct Case {
    int signal;
    std::string name;
    int status;
  } const cases[] = {
      {SIGINT, "SIGINT", 130},
      {SIGTERM, "SIGTERM", 143},
      {SIGHUP, "SIGHUP", 129},
      {SIGUSR1, "a signal", 138},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files::signalName(c.signal), c.name) << c.signal;
    EXPECT_EQ(files::exitStatusAfterSignal(c.signal), c.status) << c.signal;
  }
}

}  // namespace
