// The README's command lines of `design` and `sweep`, as a reader would
// paste them: each runs and ends well. (A STEP file needs its helper and is
// left out; the optimiser and the pattern command have tests of their own.)
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

// The indented command lines starting with `lensdesign design` or
// `lensdesign sweep`, their continuation lines joined.
std::vector<std::string> readmeCommands(const std::string& readme) {
  std::vector<std::string> commands;
  std::istringstream lines(readme);
  std::string command;
  for (std::string line; std::getline(lines, line);) {
    if (command.empty() && line.rfind("    lensdesign design --", 0) != 0 && line.rfind("    lensdesign sweep --", 0) != 0) {
      continue;
    }
    const bool continued = !line.empty() && line.back() == '\\';
    command += line.substr(line.find_first_not_of(' '), continued ? line.size() - 1 : std::string::npos);
    if (continued) continue;
    commands.push_back(command.substr(std::string("lensdesign ").size()));
    command.clear();
  }
  return commands;
}

TEST(ReadmeExamples, DesignAndSweepCommandLinesRun) {
  const auto commands = readmeCommands(lenstest::readFile(LENS_EXAMPLES "/../README.md"));
  ASSERT_GE(commands.size(), 3u);
  for (const std::string& arguments : commands) {
    if (arguments.find("--step-file") != std::string::npos) continue;
    lenstest::TempFolder folder;
    const auto run = lenstest::runArguments(folder, arguments);
    EXPECT_EQ(run.status, 0) << arguments << "\n" << run.errors;
  }
}

}  // namespace
