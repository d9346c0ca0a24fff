// Runs the built program in a folder with the given console input, keeping
// what it writes to the console and to standard error.
#pragma once

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "temp_folder.h"

namespace lenstest {

struct ProgramRun {
  int status = -1;     // exit status
  std::string console;  // standard output
  std::string errors;   // standard error
};

inline ProgramRun runProgram(const TempFolder& folder, const std::string& consoleInput) {
  folder.file("console-input.txt", consoleInput);
  const std::string command = "cd '" + folder.path().string() + "' && '" LENS_PROGRAM
                              "' < console-input.txt > console-output.txt 2> console-errors.txt";
  const int raw = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.console = readFile(folder.name("console-output.txt"));
  run.errors = readFile(folder.name("console-errors.txt"));
  return run;
}

// Runs the program on a reply file: the console answers 1 and names the file.
inline ProgramRun runWithReplyFile(const TempFolder& folder, const std::string& replyLines) {
  folder.file("replies.txt", replyLines);
  return runProgram(folder, "1\nreplies.txt\n");
}

// What a run with arguments printed, and its status.
struct CommandRun {
  int status = -1;
  std::string out, errors;
};

// Runs a shell command line in the folder. Its two streams are kept beside
// the folder and removed once read, so the folder holds only the files the
// command writes.
inline CommandRun runCommandIn(const TempFolder& folder, const std::string& commandLine) {
  const std::string streams = folder.path().string();
  const std::string command =
      "cd '" + streams + "' && " + commandLine + " > '" + streams + ".out' 2> '" + streams + ".err'";
  const int raw = std::system(command.c_str());
  CommandRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(streams + ".out"), readFile(streams + ".err")};
  std::filesystem::remove(streams + ".out");
  std::filesystem::remove(streams + ".err");
  return run;
}

// Runs the program with the arguments in the folder.
inline CommandRun runArguments(const TempFolder& folder, const std::string& arguments) {
  return runCommandIn(folder, "'" LENS_PROGRAM "' " + arguments);
}

}  // namespace lenstest
