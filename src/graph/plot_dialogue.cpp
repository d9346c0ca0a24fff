#include "graph/plot_dialogue.h"

namespace graph {

PlotDialogue::PlotDialogue(records::Channels& channels, records::ReplyReader& replies,
                           plot::PlotDevice& plot)
    : channels_(channels), replies_(replies), plot_(plot), editor_(channels, replies) {}

void PlotDialogue::RCPLT(const float*, const float*, int32_t) {}

}  // namespace graph
