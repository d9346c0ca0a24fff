#include "app/output_run.h"

#include <iostream>

#include "app/exit_status.h"

namespace app {

int runWithOutputFiles(const std::function<int(records::OutputFiles&)>& work) {
  try {
    records::OutputFiles files(std::cout, std::cerr);
    return work(files);
  } catch (const records::StopRun& stop) {
    std::cout.flush();
    std::cerr << "lensdesign: " << (stop.status() == EXIT_IO_ERROR ? "input/output error: " : "") << stop.what()
              << '\n';
    return stop.status();
  }
}

}  // namespace app
