/*
 * Drives the whole run: startUp opens the reply source and the output file, then each pass designs
 * a lens, exports it when asked, and, only for a converged design, fits the aperture spline before
 * offering the plot menu and the aperture analysis. The design result and aperture work in
 * DesignState carry over from pass to pass, so apertureSetUp must run before apertureAnalysis
 * reads the spline.
 */
#include "dialogue/main_loop.h"

#include <span>

#include "dialogue_design/lendes.h"
#include "picture/lenpic.h"
#include "records/dialogue_io.h"
#include "records/format.h"
#include "tor/lentor.h"

namespace dialogue {
namespace {

using records::CONSOLE_IN;
using records::CONSOLE_OUT;
using records::NL;

void startUp(records::DialogueIo& io, plot::Plotter& plot) {
  records::Channels& channels = io.channels();
  records::ReplyReader& replies = io.replies();
  plot.presetCharacterSize(plot::START_CHARACTER_SIZE);
  int32_t fileInput = 0;
  channels.prompt(CONSOLE_OUT, " Lens design; Enter 1 for file input ");
  // The choice and the file name come from the console even when later replies come from the reply
  // file.
  replies.valuesFrom(CONSOLE_IN, fileInput);
  if (fileInput == 1) {
    channels.prompt(CONSOLE_OUT, " Enter file name ");
    const std::string replyFile = replies.textFrom(CONSOLE_IN, records::FILE_NAME_WIDTH);
    channels.openRead(records::REPLY_FILE, records::trimmedName(replyFile));
    replies.useReplyFile();
  }
  channels.prompt(CONSOLE_OUT, " Enter output file name ");
  const std::string outputFile = replies.text(records::FILE_NAME_WIDTH);
  // A name read from the reply file is echoed so the console shows which file was opened.
  if (replies.fromReplyFile()) channels.write(CONSOLE_OUT, outputFile);
  channels.openWrite(records::OUTPUT_FILE, records::trimmedName(outputFile));
}

// Shows the plot menu until the choice is 0.
void plotMenu(records::DialogueIo& io, plot::Plotter& plot, graph::PlotDialogue& plots,
              const dialogue_design::LensProfile& p) {
  int32_t choice = 0;
  while (true) {
    io.channels().prompt(CONSOLE_OUT, " Plot 0)None,", NL, "      1)Surface 1,", NL,
                         "      2)Surface 2 ", NL, "      3)Picture ");
    io.replies().values(choice);
    if (choice == 0) return;
    // The profile holds the mirrored section of 2N - 1 entries (N = 3 gives 5); with no samples
    // every span is empty.
    const auto M = static_cast<size_t>(p.N > 0 ? 2 * p.N - 1 : 0);
    const auto entries = [M](const dialogue_design::Entries& a) { return std::span(a.data(), M); };
    switch (choice) {
      case 1:
        plots.RCPLT(entries(p.R1), entries(p.Z1));
        break;
      case 2:
        plots.RCPLT(entries(p.R2), entries(p.Z2));
        break;
      case 3: {
        picture::LENPIC(io, plot, entries(p.R1), entries(p.Z1), entries(p.R2), entries(p.Z2));
        break;
      }
      // Any other number shows the menu again.
      default:
        break;
    }
  }
}

}  // namespace

void runLensDesign(records::DialogueIo& io, plot::Plotter& plot, graph::PlotDialogue& plots,
                   DesignState& state) {
  records::Channels& channels = io.channels();
  startUp(io, plot);
  dialogue_design::DesignResult& design = state.design;
  do {
    dialogue_design::LENDES(io, design);
    // The export runs whenever it was asked for, before the convergence check and whatever its
    // outcome.
    if (design.exportWanted) tor::LENTOR(io, design);
    if (design.converged()) {
      apertureSetUp(design, state.aperture);
      plotMenu(io, plot, plots, design.profile);
      apertureAnalysis(io, design, state.aperture, plots);
    }
  } while (io.askYes(" Try Another Design? "));
  channels.close(records::OUTPUT_FILE);
  channels.close(records::PLOT_FILE);
  channels.close(records::TOR_FILE);
  channels.close(records::REPLY_FILE);
}

}  // namespace dialogue
