// The design command from its options to its files: the input is its
// arguments, one a line, read by the same parser and run by the same code as
// `lensdesign design`, with files in a scratch folder of its own that is
// emptied after each input. Names with a slash are skipped so that every file
// stays there, and the largest design is small so that each input runs fast.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/design_options.h"
#include "app/output_run.h"

namespace {

// A stream that forgets what it is given: the summary and the CSV on standard output.
class Discard : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::filesystem::path& scratch() {
  static std::filesystem::path folder;
  return folder;
}

void removeScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch(), ignored);
}

void emptyScratch() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(scratch(), ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

// The arguments, one a line; none when one would lead out of the scratch folder.
bool argumentsOf(const std::string& input, std::vector<std::string>& arguments) {
  std::istringstream lines(input);
  for (std::string line; std::getline(lines, line);) {
    if (line.find('/') != std::string::npos) return false;
    arguments.push_back(line);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char name[] = "/tmp/lensdesign-design-fuzz-XXXXXX";
  if (!::mkdtemp(name)) std::abort();
  scratch() = name;
  std::filesystem::current_path(scratch());
  std::atexit(removeScratch);
  static Discard discard;
  std::cout.rdbuf(&discard);
  std::cerr.rdbuf(&discard);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments{"lensdesign", "design"};
  if (!argumentsOf(std::string(reinterpret_cast<const char*>(data), size), arguments)) return 0;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());

  CLI::App cli("fuzz", "lensdesign");
  cli.require_subcommand(1);
  int status = 0;
  app::addDesignCommand(cli, status, app::DesignLimits{400, 64});
  try {
    cli.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError&) {
    status = 64;  // the command line's error path: a message and the usage line
  } catch (const app::Refused&) {
    status = 64;  // a command line refused once read: the same path
  }
  if (status != 0 && status != 2 && status != 3 && status != 64) std::abort();
  emptyScratch();
  return 0;
}
