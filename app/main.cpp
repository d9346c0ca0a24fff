// Dielectric lens design: the command line decides what runs; see app/command_line.h.
#include "app/command_line.h"

int main(int argc, char** argv) {
  return app::runCommandLine(argc, argv);
}
