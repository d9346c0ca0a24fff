#include "app/output_run.h"

#include <iostream>

#include "app/exit_status.h"

namespace app {

namespace {

int stopped(const records::StopRun& stop) {
  std::cout.flush();
  std::cerr << "lensdesign: " << (stop.status() == EXIT_IO_ERROR ? "input/output error: " : "") << stop.what() << '\n';
  return stop.status();
}

}  // namespace

int runWithOutputFiles(const std::function<int(records::OutputFiles&)>& work) {
  try {
    records::OutputFiles files(std::cout, std::cerr);
    return work(files);
  } catch (const records::StopRun& stop) {
    return stopped(stop);
  }
}

int runCatchingStops(const std::function<int()>& work) {
  try {
    return work();
  } catch (const records::StopRun& stop) {
    return stopped(stop);
  }
}

}  // namespace app
