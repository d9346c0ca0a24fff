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

// A text of the graph with its length and whether it was ever entered.
struct GraphTitle {
  std::string text = std::string(TITLE_WIDTH, ' ');
  int32_t length = 0;
  int32_t entered = 0;
};

class PlotDialogue {
 public:
  PlotDialogue(records::Channels& channels, records::ReplyReader& replies,
               plot::PlotDevice& plot);

  // Graph of the N points (x(i), y(i)), i = 1..N.
  void RCPLT(const float* x, const float* y, int32_t N);

 private:
  bool joinsCurrentPage();
  void askWindow(const float* x, const float* y, int32_t N);
  void askFileName();
  void askTitles();
  void askCurveOptions();
  void askLegend();
  void setFrame();
  void drawPageFurniture();
  void drawTitleLines();
  void getTitle(GraphTitle& title);
  int32_t yesNo(const char* question);

  records::Channels& channels_;
  records::ReplyReader& replies_;
  plot::PlotDevice& plot_;
  TitleEditor editor_;
  CurvePlotter curves_;

  // Remembered for the whole run.
  int32_t curveCounter_ = 0;
  int32_t samePage_ = 0;
  int32_t sameLayout_ = -1;
  float xSmallest_ = 0.0f, xLargest_ = 0.0f, ySmallest_ = 0.0f, yLargest_ = 0.0f;
  float xStart_ = 0.0f, xStop_ = 0.0f, xIncrement_ = 0.0f;
  float yStart_ = 0.0f, yStop_ = 0.0f, yIncrement_ = 0.0f;
  std::string fileName_ = std::string(40, ' ');
  GraphTitle xTitle_, yTitle_, lowerTitle_, upperTitle_, upperTrace_, lowerTrace_;
  int32_t lowerSwitch_ = 0;
  int32_t upperSwitch_ = 0;
  std::string legendUpper_ = std::string(16, ' ');
  std::string legendLower_ = std::string(20, ' ');
  int32_t firstLabelAnswer_ = 0;
  int32_t labelAnswer_ = 0;
  int32_t steps_ = 0;
  int32_t pattern_ = 0;
  int32_t pen_ = 0;
  float anchorX_ = 0.0f;
  float anchorY_ = 0.0f;
};

}  // namespace graph
