// Runs a subcommand's work with its files under one whole-or-untouched
// writer: a stop (a refused name, a file that cannot be written, an
// interrupt) leaves every file as it was and ends in one line and its status.
#pragma once

#include <functional>
#include <string>

#include "files/output_files.h"

namespace app {

int runWithOutputFiles(const std::function<int(files::OutputFiles&)>& work);

// Runs work that writes no file (reading a command's inputs): a stop ends in
// the same one line and status.
int runCatchingStops(const std::function<int()>& work);

// The role of an option's file in messages: "the file of --csv".
inline std::string fileOf(const char* option) { return std::string("the file of ") + option; }

}  // namespace app
