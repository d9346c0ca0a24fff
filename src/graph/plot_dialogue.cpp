#include "graph/plot_dialogue.h"

#include <cmath>
#include <stdexcept>

#include "graph/axes.h"
#include "numeric/one_based.h"
#include "records/format.h"

namespace graph {
namespace {

using records::A;
using records::CONSOLE_OUT;
using records::E;
using records::NL;

constexpr int32_t FRAME_PEN = 1;
constexpr int32_t SOLID = 1;
constexpr float LEGEND_INCREMENT = 0.05f;

}  // namespace

PlotDialogue::PlotDialogue(records::DialogueIo& io, plot::Plotter& plot)
    : io_(io), plot_(plot), editor_(io) {}

void PlotDialogue::RCPLT(std::span<const float> x, std::span<const float> y) {
  if (x.size() != y.size()) throw std::invalid_argument("graph samples: x and y differ in number");
  // A spline needs two samples: nothing is asked or drawn for fewer.
  if (x.size() < 2) {
    io_.channels().writeFree(CONSOLE_OUT, "Not enough points for a graph; nothing plotted");
    return;
  }
  curveCounter_ = curveCounter_ + 1;
  const bool joins = curveCounter_ != 1 && joinsCurrentPage();
  if (!joins) {
    if (curveCounter_ != 1) sameLayout_ = yesNo(" Use same plot layout? ");
    if (curveCounter_ != 1 && sameLayout_ == 1) {
      curveCounter_ = 1;
    } else {
      askWindow(x, y);
    }
    askFileName();
    askTitles();
  }
  askCurveOptions();
  if (curveCounter_ == 1) plot_.openPage(fileName_);
  askLegend();
  setFrame();
  plot_.PPEN(pen_);
  curves_.RAPLC(plot_, io_.channels(), x, y, window_, steps_, pattern_);
  if (labelAnswer_ == 1) {
    plot_.setPatternStep(LEGEND_INCREMENT);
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
  io_.channels().writeFree(CONSOLE_OUT, "The plot file is closed; the curve goes on a new page");
  samePage_ = -1;
  return false;
}

// New layout: the axis windows, with the data extremes as hints.
void PlotDialogue::askWindow(std::span<const float> x, std::span<const float> y) {
  xSmallest_ = x[0], xLargest_ = x[0];
  for (size_t i = 1; i < x.size(); ++i) {
    if (x[i] < xSmallest_) xSmallest_ = x[i];
    if (x[i] > xLargest_) xLargest_ = x[i];
  }
  // The y hints span the values the curve can draw: the finite ones.
  size_t first = 0;
  while (first + 1 < y.size() && !std::isfinite(y[first])) ++first;
  ySmallest_ = y[first], yLargest_ = y[first];
  for (size_t i = first + 1; i < y.size(); ++i) {
    if (!std::isfinite(y[i])) continue;
    if (y[i] < ySmallest_) ySmallest_ = y[i];
    if (y[i] > yLargest_) yLargest_ = y[i];
  }
  curveCounter_ = 1;
  records::Channels& channels = io_.channels();
  records::ReplyReader& replies = io_.replies();
  channels.prompt(CONSOLE_OUT, " X axis limits: ", E(13, 4, xSmallest_), E(13, 4, xLargest_), NL,
                  " Enter X axis: start,stop,label increment ");
  replies.values(window_.Xs, window_.Xe, increments_.Dx);
  channels.prompt(CONSOLE_OUT, " Y axis limits: ", E(13, 4, ySmallest_), E(13, 4, yLargest_), NL,
                  " Enter Y axis: start,stop,label increment ");
  replies.valuesQuiet(window_.Ys, window_.Ye, increments_.Dy);  // this reply is never echoed
}

void PlotDialogue::askFileName() {
  io_.channels().prompt(CONSOLE_OUT, " Enter Plot File Name ");
  fileName_ = io_.replies().text(plot::PLOT_NAME_WIDTH);
  if (io_.replies().fromReplyFile()) {
    io_.channels().write(CONSOLE_OUT, A(plot::PLOT_NAME_WIDTH, fileName_));
  }
}

// A same-layout page may change only the two title lines; a new layout asks
// for everything.
void PlotDialogue::askTitles() {
  if (sameLayout_ == 1) {
    if (yesNo(" Change lower title? ") == 1) {
      io_.channels().write(CONSOLE_OUT, " Enter Lower Title");
      getTitle(lowerTitle_);
      lowerSwitch_ = 1;
    }
    if (yesNo(" Change or add upper title? ") == 1) {
      io_.channels().write(CONSOLE_OUT, " Enter upper title ");
      getTitle(upperTitle_);
      upperSwitch_ = 1;
    }
    return;
  }
  io_.channels().write(CONSOLE_OUT, " Enter X axis title");
  getTitle(xTitle_);
  io_.channels().write(CONSOLE_OUT, " Enter Y axis title");
  getTitle(yTitle_);
  lowerSwitch_ = yesNo(" Add Title? ");
  if (lowerSwitch_ == 1) {
    io_.channels().write(CONSOLE_OUT, " Enter Lower Title");
    getTitle(lowerTitle_);
  }
  upperSwitch_ = yesNo(" Add Upper Title? ");
  if (upperSwitch_ == 1) {
    io_.channels().write(CONSOLE_OUT, " Enter Upper Title");
    getTitle(upperTitle_);
  }
}

void PlotDialogue::askCurveOptions() {
  io_.channels().prompt(CONSOLE_OUT, " Enter # of steps between data, Plot Pattern ");
  io_.replies().values(steps_, pattern_);
  plot_.setPatternStep(pattern_ == SOLID ? 0.0f : LEGEND_INCREMENT);
  io_.channels().prompt(CONSOLE_OUT, " Enter Pen Number ");
  io_.replies().values(pen_);
}

// " Label trace? " is asked for the first curve of a page, and for later
// curves only when the first one got a legend entry.
void PlotDialogue::askLegend() {
  if (curveCounter_ != 1 && firstLabelAnswer_ != 1) return;
  labelAnswer_ = yesNo(" Label trace? ");
  if (curveCounter_ == 1) firstLabelAnswer_ = labelAnswer_;
  if (labelAnswer_ != 1) return;
  io_.channels().write(CONSOLE_OUT, " Enter upper trace label");
  getTitle(upperTrace_);
  legendUpper_ = upperTrace_.text.substr(0, LEGEND_UPPER_WIDTH);
  io_.channels().write(CONSOLE_OUT, " Enter lower trace label");
  getTitle(lowerTrace_);
  legendLower_ = lowerTrace_.text.substr(0, LEGEND_LOWER_WIDTH);
}

// A legend on the page's first curve narrows the frame to leave it room.
void PlotDialogue::setFrame() {
  plot_.setFrame(firstLabelAnswer_ == 1 ? LEGEND_GRAPH_FRAME : GRAPH_FRAME);
}

void PlotDialogue::drawPageFurniture() {
  plot_.PPEN(FRAME_PEN);
  GRIDL(plot_, io_.channels(), increments_, window_, SOLID);
  XSCALE(plot_, window_.Xs, increments_.Dx, window_.Xe);
  YSCALE(plot_, window_.Ys, increments_.Dy, window_.Ye);
  GRDLB(plot_, io_.channels(), increments_, window_, 1.0f, 1.0f);
  XNAME(plot_, xTitle_.text, xTitle_.length);
  YNAME(plot_, yTitle_.text, yTitle_.length);
}

// The lower title line just above the frame; the upper one a character
// height higher, in characters 1.5 times larger.
void PlotDialogue::drawTitleLines() {
  const plot::PageFrame& frame = plot_.frame();
  const plot::CharacterSize size = plot_.characterSize();
  anchorX_ = frame.x0 + size.width;
  anchorY_ = frame.y1 + size.height / 3.0f;
  if (lowerSwitch_ != -1) {
    plot_.MOVEAP(plot::PEN_UP, anchorX_, anchorY_);
    plot_.textLabel(lowerTitle_.text.substr(0, static_cast<size_t>(lowerTitle_.length)));
  }
  if (upperSwitch_ != -1) {
    plot_.LTSIZE(size.width * 1.5f, size.height * 1.5f);
    plot_.MOVEAP(plot::PEN_UP, anchorX_, anchorY_ + size.height);
    plot_.textLabel(upperTitle_.text.substr(0, static_cast<size_t>(upperTitle_.length)));
    plot_.LTSIZE(size.width, size.height);
  }
}

void PlotDialogue::getTitle(GraphTitle& title) {
  editor_.TITLL(title.text, title.length, title.entered);
}

int32_t PlotDialogue::yesNo(const char* question) {
  io_.channels().prompt(CONSOLE_OUT, question);
  int32_t answer = 0;
  return records::NYES(io_.replies(), answer);
}

}  // namespace graph
