// Dielectric lens design: builds the run-long objects and runs the dialogue.
#include <iostream>
#include <memory>
#include <string_view>

#include "app/design_command.h"
#include "dialogue/main_loop.h"

namespace {

// `lensdesign design ...`: the design command alone, until the full command line lands.
int runDesignCommand(int argc, char** argv) {
  CLI::App cli{"Dielectric lens design", "lensdesign"};
  int status = 0;
  app::addDesignCommand(cli, status);
  cli.require_subcommand(1);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return cli.exit(error);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "design") return runDesignCommand(argc, argv);
  records::Channels channels(std::cin, std::cout);
  records::ReplyReader replies(channels);
  plot::PlotDevice plot(channels);
  graph::PlotDialogue plots(channels, replies, plot);
  auto state = std::make_unique<dialogue::DesignState>();
  try {
    dialogue::runLensDesign(channels, replies, plot, plots, *state);
    return 0;
  } catch (const records::IoError& error) {
    std::cout.flush();
    std::cerr << "lensdesign: input/output error: " << error.what() << '\n';
    return 2;
  } catch (const records::StopRun& stop) {
    std::cout.flush();
    std::cerr << "lensdesign: " << stop.what() << '\n';
    return stop.status();
  }
}
