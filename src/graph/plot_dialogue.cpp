#include "graph/plot_dialogue.h"

#include "graph/axes.h"
#include "numeric/one_based.h"
#include "records/format.h"

namespace graph {
namespace {

using records::A;
using records::CONSOLE_OUT;
using records::E;
using records::NL;

constexpr int32_t NAME_WIDTH = 40;
constexpr int32_t UPPER_LEGEND_WIDTH = 16;
constexpr int32_t LOWER_LEGEND_WIDTH = 20;
constexpr int32_t HPGL_FILE = 2;
constexpr int32_t FRAME_PEN = 1;
constexpr int32_t SOLID = 1;
constexpr float LEGEND_INCREMENT = 0.05f;

}  // namespace

PlotDialogue::PlotDialogue(records::Channels& channels, records::ReplyReader& replies,
                           plot::PlotDevice& plot)
    : channels_(channels), replies_(replies), plot_(plot), editor_(channels, replies) {}

void PlotDialogue::RCPLT(const float* x, const float* y, int32_t N) {
  // A spline needs two samples: nothing is asked or drawn for fewer.
  if (N < 2) {
    channels_.writeFree(CONSOLE_OUT, "Not enough points for a graph; nothing plotted");
    return;
  }
  curveCounter_ = curveCounter_ + 1;
  const bool joins = curveCounter_ != 1 && joinsCurrentPage();
  if (!joins) {
    if (curveCounter_ != 1) sameLayout_ = yesNo(" Use same plot layout? ");
    if (curveCounter_ != 1 && sameLayout_ == 1) {
      curveCounter_ = 1;
    } else {
      askWindow(x, y, N);
    }
    askFileName();
    askTitles();
  }
  askCurveOptions();
  if (curveCounter_ == 1) plot_.PINITF(HPGL_FILE, fileName_);
  askLegend();
  setFrame();
  plot_.PPEN(pen_);
  curves_.RAPLC(plot_, channels_, x, y, N, xStart_, yStart_, xStop_, yStop_, steps_, pattern_);
  if (labelAnswer_ == 1) {
    plot_.plotif.PINCR = LEGEND_INCREMENT;
    TRACEL(plot_, curveCounter_, pattern_, legendUpper_, legendLower_);
  }
  if (samePage_ == 1) return;  // the page furniture is already drawn
  drawPageFurniture();
  drawTitleLines();
}

// " Plot on Same Page? ". A page whose file the lens picture has closed can
// take no more curves: the curve then starts a page of its own.
bool PlotDialogue::joinsCurrentPage() {
  samePage_ = yesNo(" Plot on Same Page? ");
  if (samePage_ != 1) return false;
  if (plot_.isOpen()) return true;
  channels_.writeFree(CONSOLE_OUT, "The plot file is closed; the curve goes on a new page");
  samePage_ = -1;
  return false;
}

// New layout: the axis windows, with the data extremes as hints.
void PlotDialogue::askWindow(const float* x, const float* y, int32_t N) {
  const numeric::View1<const float> X{x};
  const numeric::View1<const float> Y{y};
  xSmallest_ = X(1), xLargest_ = X(1), ySmallest_ = Y(1), yLargest_ = Y(1);
  for (int32_t i = 2; i <= N; ++i) {
    if (X(i) < xSmallest_) xSmallest_ = X(i);
    if (X(i) > xLargest_) xLargest_ = X(i);
    if (Y(i) < ySmallest_) ySmallest_ = Y(i);
    if (Y(i) > yLargest_) yLargest_ = Y(i);
  }
  curveCounter_ = 1;
  channels_.prompt(CONSOLE_OUT, " X axis limits: ", E(13, 4, xSmallest_), E(13, 4, xLargest_), NL,
                   " Enter X axis: start,stop,label increment ");
  replies_.values(xStart_, xStop_, xIncrement_);
  channels_.prompt(CONSOLE_OUT, " Y axis limits: ", E(13, 4, ySmallest_), E(13, 4, yLargest_), NL,
                   " Enter Y axis: start,stop,label increment ");
  replies_.valuesQuiet(yStart_, yStop_, yIncrement_);  // this reply is never echoed
}

void PlotDialogue::askFileName() {
  channels_.prompt(CONSOLE_OUT, " Enter Plot File Name ");
  fileName_ = replies_.text(NAME_WIDTH);
  if (replies_.fromReplyFile()) channels_.write(CONSOLE_OUT, A(NAME_WIDTH, fileName_));
}

// A same-layout page may change only the two title lines; a new layout asks
// for everything.
void PlotDialogue::askTitles() {
  if (sameLayout_ == 1) {
    if (yesNo(" Change lower title? ") == 1) {
      channels_.write(CONSOLE_OUT, " Enter Lower Title");
      getTitle(lowerTitle_);
      lowerSwitch_ = 1;
    }
    if (yesNo(" Change or add upper title? ") == 1) {
      channels_.write(CONSOLE_OUT, " Enter upper title ");
      getTitle(upperTitle_);
      upperSwitch_ = 1;
    }
    return;
  }
  channels_.write(CONSOLE_OUT, " Enter X axis title");
  getTitle(xTitle_);
  channels_.write(CONSOLE_OUT, " Enter Y axis title");
  getTitle(yTitle_);
  lowerSwitch_ = yesNo(" Add Title? ");
  if (lowerSwitch_ == 1) {
    channels_.write(CONSOLE_OUT, " Enter Lower Title");
    getTitle(lowerTitle_);
  }
  upperSwitch_ = yesNo(" Add Upper Title? ");
  if (upperSwitch_ == 1) {
    channels_.write(CONSOLE_OUT, " Enter Upper Title");
    getTitle(upperTitle_);
  }
}

void PlotDialogue::askCurveOptions() {
  channels_.prompt(CONSOLE_OUT, " Enter # of steps between data, Plot Pattern ");
  replies_.values(steps_, pattern_);
  plot_.plotif.PINCR = pattern_ == SOLID ? 0.0f : LEGEND_INCREMENT;
  channels_.prompt(CONSOLE_OUT, " Enter Pen Number ");
  replies_.values(pen_);
}

// " Label trace? " is asked for the first curve of a page, and for later
// curves only when the first one got a legend entry.
void PlotDialogue::askLegend() {
  if (curveCounter_ != 1 && firstLabelAnswer_ != 1) return;
  labelAnswer_ = yesNo(" Label trace? ");
  if (curveCounter_ == 1) firstLabelAnswer_ = labelAnswer_;
  if (labelAnswer_ != 1) return;
  channels_.write(CONSOLE_OUT, " Enter upper trace label");
  getTitle(upperTrace_);
  legendUpper_ = upperTrace_.text.substr(0, UPPER_LEGEND_WIDTH);
  channels_.write(CONSOLE_OUT, " Enter lower trace label");
  getTitle(lowerTrace_);
  legendLower_ = lowerTrace_.text.substr(0, LOWER_LEGEND_WIDTH);
}

// A legend on the page's first curve narrows the frame to leave it room.
void PlotDialogue::setFrame() {
  plot::PLOTIF& p = plot_.plotif;
  p.XFRM0 = 1.5f;
  p.YFRM0 = 1.2f;
  p.XFRM1 = firstLabelAnswer_ == 1 ? 8.7f : 9.0f;
  p.YFRM1 = firstLabelAnswer_ == 1 ? 6.0f : 6.2f;
}

void PlotDialogue::drawPageFurniture() {
  plot_.PPEN(FRAME_PEN);
  GRIDL(plot_, channels_, xIncrement_, yIncrement_, xStart_, yStart_, xStop_, yStop_, SOLID);
  XSCALE(plot_, xStart_, xIncrement_, xStop_);
  YSCALE(plot_, yStart_, yIncrement_, yStop_);
  GRDLB(plot_, channels_, xIncrement_, yIncrement_, xStart_, yStart_, xStop_, yStop_, 1.0f, 1.0f);
  XNAME(plot_, xTitle_.text, xTitle_.length);
  YNAME(plot_, yTitle_.text, yTitle_.length);
}

// The lower title line just above the frame; the upper one a character
// height higher, in characters 1.5 times larger.
void PlotDialogue::drawTitleLines() {
  const plot::PLOTIF& p = plot_.plotif;
  anchorX_ = p.XFRM0 + p.CHWID;
  anchorY_ = p.YFRM1 + p.CHHGT / 3.0f;
  if (lowerSwitch_ != -1) {
    plot_.MOVEAP(-1, anchorX_, anchorY_);
    plot_.textLabel(lowerTitle_.text.substr(0, static_cast<size_t>(lowerTitle_.length)));
  }
  if (upperSwitch_ != -1) {
    const float width = p.CHWID;
    const float height = p.CHHGT;
    plot_.LTSIZE(width * 1.5f, height * 1.5f);
    plot_.MOVEAP(-1, anchorX_, anchorY_ + height);
    plot_.textLabel(upperTitle_.text.substr(0, static_cast<size_t>(upperTitle_.length)));
    plot_.LTSIZE(width, height);
  }
}

void PlotDialogue::getTitle(GraphTitle& title) {
  editor_.TITLL(title.text, title.length, title.entered);
}

int32_t PlotDialogue::yesNo(const char* question) {
  channels_.prompt(CONSOLE_OUT, question);
  int32_t answer = 0;
  return records::NYES(replies_, answer);
}

}  // namespace graph
