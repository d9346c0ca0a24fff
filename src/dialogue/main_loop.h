// The program's outer loop: start-up questions, the output file, and the
// design loop with its plot menu and aperture analysis.
#pragma once

#include "design/lens_profile.h"
#include "dialogue/aperture.h"
#include "graph/plot_dialogue.h"
#include "plot/plot_device.h"
#include "records/channels.h"
#include "records/replies.h"

namespace dialogue {

// The design results and work arrays the main loop owns for the whole run.
struct DesignState {
  design::LensProfile profile;
  design::HalfTables half;
  ApertureWork aperture;
};

// Runs the whole dialogue until the user declines another design, then closes
// every file.
void runLensDesign(records::Channels& channels, records::ReplyReader& replies,
                   plot::PlotDevice& plot, graph::PlotDialogue& plots, DesignState& state);

}  // namespace dialogue
