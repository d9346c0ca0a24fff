// Dielectric lens design: builds the run-long objects and runs the dialogue.
#include <iostream>
#include <memory>

#include "dialogue/main_loop.h"

int main() {
  records::Channels channels(std::cin, std::cout);
  records::ReplyReader replies(channels);
  plot::PlotDevice plot(channels);
  records::DialogueIo io(channels, replies);
  graph::PlotDialogue plots(io, plot);
  auto state = std::make_unique<dialogue::DesignState>();
  try {
    dialogue::runLensDesign(io, plot, plots, *state);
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
