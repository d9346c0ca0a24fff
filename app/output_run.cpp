#include "app/output_run.h"

#include <iostream>

#include "files/exit_status.h"

namespace app {

int runWithOutputFiles(const std::function<int(files::OutputFiles&)>& work) {
  try {
    files::OutputFiles files(std::cout, std::cerr);
    return work(files);
  } catch (const files::StopRun& stop) {
    std::cout.flush();
    std::cerr << "lensdesign: " << (stop.status() == files::EXIT_IO_ERROR ? "input/output error: " : "") << stop.what()
              << '\n';
    return stop.status();
  }
}

}  // namespace app
