// The rectangular plot dialogue: turns samples into a graph page, remembering
// its answers so later curves can join the page or reuse its layout.
#pragma once

#include <cstdint>
#include <string>

#include "graph/curves.h"
#include "graph/titles.h"
#include "plot/plot_device.h"
#include "records/channels.h"
#include "records/replies.h"

namespace graph {

class PlotDialogue {
 public:
  PlotDialogue(records::Channels& channels, records::ReplyReader& replies,
               plot::PlotDevice& plot);

  // Graph of the N points (x(i), y(i)), i = 1..N.
  void RCPLT(const float* x, const float* y, int32_t N);

 private:
  records::Channels& channels_;
  records::ReplyReader& replies_;
  plot::PlotDevice& plot_;
  TitleEditor editor_;
  CurvePlotter curves_;
};

}  // namespace graph
