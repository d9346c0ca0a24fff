/*
 * Runs work inside an OutputFiles writer and turns a StopRun into one line on standard error and
 * its status. A radiation::Stopped from the computation becomes a StopRun for the noted signal.
 */
#include "app/output_run.h"

#include <iostream>

#include "files/exit_status.h"
#include "files/stop_signals.h"
#include "radiation/stop_check.h"

namespace app {

namespace {

int stopped(const files::StopRun& stop) {
  std::cout.flush();
  // An input/output error gets its prefix; any other stop prints its text alone.
  std::cerr << "lensdesign: " << (stop.status() == files::EXIT_IO_ERROR ? "input/output error: " : "") << stop.what() << '\n';
  return stop.status();
}

}  // namespace

int runWithOutputFiles(const std::function<int(files::OutputFiles&)>& work) {
  try {
    files::OutputFiles files(std::cout, std::cerr);
    try {
      return work(files);
    } catch (const radiation::Stopped&) {
      // The computation saw the noted signal before any file was written.
      const int signal = files::pendingStopSignal();
      throw files::StopRun(files::exitStatusAfterSignal(signal), files::stoppedWithoutChange(signal));
    }
  } catch (const files::StopRun& stop) {
    return stopped(stop);
  }
}

int runCatchingStops(const std::function<int()>& work) {
  try {
    return work();
  } catch (const files::StopRun& stop) {
    return stopped(stop);
  }
}

}  // namespace app
