#include "app/command_line.h"

#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/design_command.h"
#include "files/exit_status.h"
#include "app/pattern_options.h"
#include "app/session.h"
#include "app/optimize_options.h"
#include "app/output_run.h"
#include "app/svg_options.h"
#include "app/sweep_options.h"
#include "app/tolerance_options.h"

namespace app {
namespace {

constexpr const char* DESCRIPTION =
    "lensdesign: dielectric lens antenna design. Without arguments it asks its questions at the "
    "console.";
constexpr const char* FOOTER =
    "Exit status: 0 done; 1 the plot device asked for is not supported; 2 a reply could not be\n"
    "read, the replies ended early, or a file could not be opened or written; 3 the design\n"
    "command found no lens for its options; 64 the command line could not be read.\n"
    "'man lensdesign' and README.md tell more.";

// The longest reply-file name the start-up question takes.
constexpr size_t REPLY_NAME_WIDTH = 70;

void addSessionOptions(CLI::App& cli, SessionOptions& options) {
  cli.add_option("--replies", options.replyFile,
                 "Read the replies from FILE, as if 1 and FILE were typed at the first two questions")
      ->type_name("FILE")
      ->check(CLI::Validator(
          [](std::string& name) -> std::string {
            if (name.empty()) return "the reply file name is empty";
            if (name.size() > REPLY_NAME_WIDTH) return "the reply file name is longer than 70 characters";
            return {};
          },
          "", "reply file name"));
  cli.add_flag("--svg", options.svgPages,
               "Write an SVG page (NAME.svg) beside every plot file the session writes")
      ->disable_flag_override();
}

// The parser's words for an option given twice ("--eps: At Most 1 required
// but received 2") in the program's: what was expected, what came.
std::string messageOf(const CLI::Error& error) {
  const std::string text = error.what();
  const std::string twice = ": At Most 1 required but received ";
  const auto at = text.find(twice);
  if (at == std::string::npos) return text;
  return text.substr(0, at) + ": given once is expected, got it " + text.substr(at + twice.size()) + " times";
}

// One line naming what could not be read, then where to find the usage.
int usageError(const CLI::App& cli, const std::string& message) {
  std::cerr << "lensdesign: " << message << '\n';
  std::cerr << "Usage: " << cli.get_name()
            << " [--replies FILE] [--svg] | svg FILE.plt... [-o DIR] | design ... | sweep ... | optimize ... | "
               "pattern ...; 'lensdesign --help' tells more\n";
  return files::EXIT_USAGE;
}

int parseAndRun(int argc, char** argv) {
  CLI::App cli(DESCRIPTION, "lensdesign");
  cli.footer(FOOTER);
  cli.set_version_flag("--version", std::string("lensdesign ") + LENS_VERSION);
  cli.require_subcommand(0, 1);
  SessionOptions options;
  addSessionOptions(cli, options);
  int status = files::EXIT_DONE;
  addSvgCommand(cli, status);
  addDesignCommand(cli, status);
  addSweepCommand(cli, status);
  addOptimizeCommand(cli, status);
  addPatternCommand(cli, status);
  addToleranceCommand(cli, status);
  for (CLI::App* command : cli.get_subcommands({})) {
    command->excludes(cli.get_option("--replies"));
    command->excludes(cli.get_option("--svg"));
  }
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return cli.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return cli.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return cli.exit(version);
  } catch (const CLI::ExtrasError& error) {
    return usageError(cli, messageOf(error));
  } catch (const Refused& refusal) {
    return usageError(cli, refusal.what());
  } catch (const CLI::ParseError& error) {
    // The parser checks required options before it looks for unknown ones; an
    // unknown option is the first thing to tell, since it may be a misspelt
    // required one.
    const std::vector<std::string> unknown = cli.remaining(true);
    if (!unknown.empty()) return usageError(cli, messageOf(CLI::ExtrasError(unknown)));
    return usageError(cli, messageOf(error));
  }
  if (!cli.get_subcommands().empty()) return status;
  return runSession(options, std::cin, std::cout, std::cerr);
}

}  // namespace

int runCommandLine(int argc, char** argv) {
  try {
    // Without arguments there is nothing to parse: the dialogue starts at once,
    // without building the parser (a good part of a short run's start).
    if (argc <= 1) return runSession(SessionOptions{}, std::cin, std::cout, std::cerr);
    return parseAndRun(argc, argv);
  } catch (const std::exception& error) {
    // Every expected failure has its own message and status; this is the net below them.
    std::cout.flush();
    std::cerr << "lensdesign: internal error: " << error.what() << '\n';
    return files::EXIT_INTERNAL;
  }
}

}  // namespace app
