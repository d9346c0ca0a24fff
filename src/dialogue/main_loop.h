// The program's outer loop: start-up questions, the output file, and the
// design loop with its plot menu and aperture analysis.
#pragma once

#include "dialogue_design/design_result.h"
#include "dialogue/aperture.h"
#include "graph/plot_dialogue.h"
#include "plot/plotter.h"
#include "records/dialogue_io.h"

namespace dialogue {

// The design result and work arrays the main loop owns for the whole run.
struct DesignState {
  // Every array is written before it is read: making the state zeroes nothing.
  DesignState() {}

  dialogue_design::DesignResult design;
  ApertureWork aperture;
};

// Runs the whole dialogue until the user declines another design, then closes
// every file.
void runLensDesign(records::DialogueIo& io, plot::Plotter& plot, graph::PlotDialogue& plots,
                   DesignState& state);

}  // namespace dialogue
