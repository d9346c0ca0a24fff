// Renders a plot file with hp2xx, a real HPGL reader, so tests can show that
// the files the program writes are plots other tools accept.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "temp_folder.h"

namespace lenstest {

inline bool hp2xxInstalled() {
  return std::system("command -v hp2xx > /dev/null 2>&1") == 0;
}

// Skips the calling test when hp2xx is not installed.
#define LENS_REQUIRE_HP2XX()                                                        \
  do {                                                                              \
    if (!::lenstest::hp2xxInstalled()) {                                            \
      GTEST_SKIP() << "hp2xx is not installed; the plot file was not rendered";     \
    }                                                                               \
  } while (0)

struct Hp2xxRun {
  int status = -1;          // exit status of hp2xx
  std::string image;        // bytes of the rendered image
  std::string diagnostics;  // what hp2xx wrote to its console
};

// Renders plotFile into a PNG image in the folder.
inline Hp2xxRun renderWithHp2xx(const TempFolder& folder, const std::string& plotFile) {
  const std::string image = folder.name("rendered.png");
  const std::string log = folder.name("hp2xx.log");
  const std::string command = "hp2xx -q -m png -f '" + image + "' '" + plotFile +
                              "' < /dev/null > '" + log + "' 2>&1";
  const int raw = std::system(command.c_str());
  Hp2xxRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.image = readFile(image);
  run.diagnostics = readFile(log);
  return run;
}

// hp2xx accepted the file and produced a PNG image. hp2xx exits with success
// on some read errors, so its messages are checked as well.
inline ::testing::AssertionResult renderedCleanly(const Hp2xxRun& run) {
  if (run.status != 0) {
    return ::testing::AssertionFailure() << "hp2xx exit status " << run.status << ": "
                                         << run.diagnostics;
  }
  if (run.diagnostics.find("rror") != std::string::npos) {
    return ::testing::AssertionFailure() << "hp2xx reported: " << run.diagnostics;
  }
  if (run.image.size() < 8 || run.image.compare(1, 3, "PNG") != 0) {
    return ::testing::AssertionFailure() << "no PNG image (" << run.image.size() << " bytes)";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace lenstest
