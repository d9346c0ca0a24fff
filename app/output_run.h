// Runs a subcommand's work with its files under one whole-or-untouched
// writer: a stop (a refused name, a file that cannot be written, an
// interrupt) leaves every file as it was and ends in one line and its status.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "files/output_files.h"

namespace app {

int runWithOutputFiles(const std::function<int(files::OutputFiles&)>& work);

// Runs work that writes no file (reading a command's inputs): a stop ends in
// the same one line and status.
int runCatchingStops(const std::function<int()>& work);

// A command line refused once it was read: the one line to show before the
// usage, as the parser words its own refusals ("--plot: ...", "--x is
// required"). The command line turns it into that line and status 64.
class Refused : public std::runtime_error {
 public:
  explicit Refused(const std::string& line) : std::runtime_error(line) {}
  Refused(const std::string& option, const std::string& expected) : std::runtime_error(option + ": " + expected) {}
  static Refused required(const std::string& what) { return Refused(what + " is required"); }
  static Refused needing(const std::string& option, const std::string& what) {
    return Refused(option + " requires " + what);
  }
};

// The role of an option's file in messages: "the file of --csv".
inline std::string fileOf(const char* option) { return std::string("the file of ") + option; }

}  // namespace app
