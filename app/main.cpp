// Dielectric lens design: builds the run-long objects and runs the dialogue.
#include <iostream>
#include <memory>

#include "dialogue/main_loop.h"
#include "records/session.h"
#include "records/stop_signals.h"

int main() {
  records::installStopSignals();
  records::Channels channels(std::cin, std::cout);
  records::noteStandardConsole(channels);
  records::ReplyReader replies(channels);
  plot::PlotDevice plot(channels);
  records::DialogueIo io(channels, replies);
  graph::PlotDialogue plots(io, plot);
  auto state = std::make_unique<dialogue::DesignState>();
  return records::runSession(channels, std::cerr, [&] {
    dialogue::runLensDesign(io, plot, plots, *state);
  });
}
