// Dielectric lens design: the command line decides what runs; see app/command_line.h.
#include "app/command_line.h"
#include "app/memory_setup.h"

int main(int argc, char** argv) {
  app::backHeapWithHugePages();
  return app::runCommandLine(argc, argv);
}
