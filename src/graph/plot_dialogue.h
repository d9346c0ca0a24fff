// The rectangular plot dialogue: turns samples into a graph page, remembering
// its answers so later curves can join the page or reuse its layout.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "graph/curves.h"
#include "graph/titles.h"
#include "graph/window.h"
#include "plot/plotter.h"
#include "records/dialogue_io.h"

namespace graph {

// The graph frame on the page, in inches, and the narrower one that leaves
// room for a legend column at its right.
inline constexpr plot::PageFrame GRAPH_FRAME{1.5f, 1.2f, 9.0f, 6.2f};
inline constexpr plot::PageFrame LEGEND_GRAPH_FRAME{1.5f, 1.2f, 8.7f, 6.0f};

// A text of the graph with its length and whether it was ever entered.
struct GraphTitle {
  std::string text = std::string(TITLE_WIDTH, ' ');
  int32_t length = 0;
  int32_t entered = 0;
};

class PlotDialogue {
 public:
  PlotDialogue(records::DialogueIo& io, plot::Plotter& plot);

  // Graph of the points (x(i), y(i)); y holds as many values as x.
  void RCPLT(std::span<const float> x, std::span<const float> y);

 private:
  bool joinsCurrentPage();
  void askWindow(std::span<const float> x, std::span<const float> y);
  void askFileName();
  void askTitles();
  void askCurveOptions();
  void askLegend();
  void setFrame();
  void drawPageFurniture();
  void drawTitleLines();
  void getTitle(GraphTitle& title);
  int32_t yesNo(const char* question);

  records::DialogueIo& io_;
  plot::Plotter& plot_;
  TitleEditor editor_;
  CurvePlotter curves_;

  // Remembered for the whole run.
  int32_t curveCounter_ = 0;
  int32_t samePage_ = 0;
  int32_t sameLayout_ = -1;
  float xSmallest_ = 0.0f, xLargest_ = 0.0f, ySmallest_ = 0.0f, yLargest_ = 0.0f;
  Window window_;
  Increments increments_;
  std::string fileName_ = std::string(plot::PLOT_NAME_WIDTH, ' ');
  GraphTitle xTitle_, yTitle_, lowerTitle_, upperTitle_, upperTrace_, lowerTrace_;
  int32_t lowerSwitch_ = 0;
  int32_t upperSwitch_ = 0;
  std::string legendUpper_ = std::string(LEGEND_UPPER_WIDTH, ' ');
  std::string legendLower_ = std::string(LEGEND_LOWER_WIDTH, ' ');
  int32_t firstLabelAnswer_ = 0;
  int32_t labelAnswer_ = 0;
  int32_t steps_ = 0;
  int32_t pattern_ = 0;
  int32_t pen_ = 0;
  float anchorX_ = 0.0f;
  float anchorY_ = 0.0f;
};

}  // namespace graph
