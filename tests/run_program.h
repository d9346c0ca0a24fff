// Runs a program to its end in a folder (see running_program.h for how it is
// started) and keeps what it wrote to its console.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "running_program.h"
#include "temp_folder.h"

namespace lenstest {

// The words of a command line as a user types them: split at blanks, a
// single-quoted stretch kept as it is ('mass<3'). No other shell syntax.
inline std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::string word;
  bool inWord = false, quoted = false;
  for (const char c : line) {
    if (c == '\'') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\n')) {
      if (inWord) out.push_back(std::exchange(word, {}));
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) out.push_back(word);
  return out;
}

inline ProgramRun runProgram(const TempFolder& folder, const Invocation& how) {
  return RunningProgram(folder, how).wait();
}

// The built program with these arguments, and console input if given.
inline ProgramRun runWithArguments(const TempFolder& folder, const std::vector<std::string>& arguments,
                                   const std::optional<std::string>& consoleInput = std::nullopt) {
  return runProgram(folder, Invocation{.arguments = arguments, .consoleInput = consoleInput});
}
// The same, the arguments given as a command line ("design --side inner ...").
inline ProgramRun runArguments(const TempFolder& folder, const std::string& arguments) {
  return runWithArguments(folder, words(arguments));
}

// A program and its arguments as a command line, the program's path
// relative to the folder ("./lensdesign design ...") or absolute.
inline ProgramRun runCommandIn(const TempFolder& folder, const std::string& commandLine) {
  std::vector<std::string> arguments = words(commandLine);
  std::string program = arguments.at(0);
  if (!program.starts_with('/')) program = folder.name(program);
  arguments.erase(arguments.begin());
  return runProgram(folder, Invocation{.arguments = arguments, .program = program});
}

// The built program without arguments, answering its questions from the
// console input.
inline ProgramRun runProgram(const TempFolder& folder, const std::string& consoleInput) {
  return runProgram(folder, Invocation{.consoleInput = consoleInput});
}

// Runs the program on a reply file: the console answers 1 and names the file.
inline ProgramRun runWithReplyFile(const TempFolder& folder, const std::string& replyLines) {
  folder.file("replies.txt", replyLines);
  return runProgram(folder, "1\nreplies.txt\n");
}

}  // namespace lenstest
