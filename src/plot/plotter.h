// The drawing interface of graphs and the lens picture: a pen plotter that
// opens a page, selects a pen, moves with the pen up or down, sets the
// character size and draws labels, in inches from the page's lower left
// corner (x to the right, y upward). Patterned lines sit on top of the moves.
//
// The plot state lives here and nowhere else: the graph frame, the character
// size labels are placed by, the mapping from data to the page, the step and
// position of patterned lines. An implementation (the HPGL plot device, a
// recording target in tests, an SVG page) only turns the primitives below into
// its own output; it never sees data units or dash patterns.
//
// Nothing is drawn before the first page of the run is opened: the routines
// keep their state but call no primitive until then.
#pragma once

#include <cstdint>
#include <string_view>

namespace plot {

// A rectangle on the page in inches: the graph frame (XFRM0, YFRM0, XFRM1, YFRM1).
struct PageFrame {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
};

// Width and height of one character cell in inches (CHWID, CHHGT).
struct CharacterSize {
  float width = 0.0f;
  float height = 0.0f;
};

// Data values at the frame's left and bottom edges (XDAT0, YDAT0) and inches
// per data unit (XSCAL, YSCAL); a scale may be negative or zero.
struct DataMapping {
  float xData0 = 0.0f;
  float yData0 = 0.0f;
  float xScale = 0.0f;
  float yScale = 0.0f;
};

// The character size labels are placed by when the run starts; the plotter's
// own text size is left as it is until a size is set.
inline constexpr CharacterSize START_CHARACTER_SIZE{0.114f, 0.15f};

// Characters of a plot file name that count.
inline constexpr int32_t PLOT_NAME_WIDTH = 40;

// Pen codes of MOVEAP and MOVEPP.
inline constexpr int32_t PEN_UP = -1;
inline constexpr int32_t PEN_DOWN = 1;

class Plotter {
 public:
  virtual ~Plotter() = default;

  // ---- Pages ----
  // Starts a new page (for a file target, the named file). The name keeps its
  // first PLOT_NAME_WIDTH characters, less trailing blanks. A page still open
  // ends first.
  void openPage(std::string_view name);
  // Ends the open page. Drawing that follows, until the next page, is refused.
  void closePage();
  // True while a page is open.
  virtual bool isOpen() const = 0;
  // True once a page has been opened in this run, even if it was closed since.
  bool pageOpenedBefore() const { return pageOpenedBefore_; }

  // ---- Pen and moves, in inches ----
  void PPEN(int32_t pen);
  // Pen code PEN_UP moves with the pen up, PEN_DOWN draws; other codes do nothing.
  void MOVEAP(int32_t penCode, float x, float y);
  // Patterned line: PEN_UP moves there and restarts the pattern; any other
  // code draws towards (x, y) in steps of patternStep() inches whose pen
  // follows the pattern. A step of 0 takes one pattern step per call; a
  // pattern number below 1 draws solid.
  void MOVEPP(int32_t penCode, float x, float y, int32_t pattern);
  float patternStep() const { return patternStep_; }
  void setPatternStep(float inches) { patternStep_ = inches; }

  // ---- Text ----
  // Sets the character size and draws with it.
  void LTSIZE(float width, float height);
  // Sets the size labels are placed by without drawing a size (the run's start).
  void presetCharacterSize(CharacterSize size) { characterSize_ = size; }
  CharacterSize characterSize() const { return characterSize_; }
  // Text of later labels runs upward (true) or along x (false).
  void direction(bool upward);
  // A label from the current pen position, in the current direction.
  void textLabel(std::string_view text);
  // A legend label: always along x, the direction set to x for later labels.
  void legendLabel(std::string_view text);

  // ---- Graph frame and data mapping ----
  const PageFrame& frame() const { return frame_; }
  void setFrame(const PageFrame& frame) { frame_ = frame; }
  const DataMapping& mapping() const { return mapping_; }
  void setMapping(const DataMapping& mapping) { mapping_ = mapping; }
  // Page positions of data values through the mapping.
  float pageX(float u) const { return (u - mapping_.xData0) * mapping_.xScale + frame_.x0; }
  float pageY(float v) const { return (v - mapping_.yData0) * mapping_.yScale + frame_.y0; }

 private:
  // The primitives an implementation turns into its output. They are called
  // only after the run's first page was opened.
  virtual void beginPage(std::string_view name) = 0;
  virtual void endPage() = 0;
  virtual void selectPen(int32_t pen) = 0;
  virtual void moveTo(bool penDown, float x, float y) = 0;
  virtual void setCharacterSize(CharacterSize size) = 0;
  virtual void setTextDirection(bool upward) = 0;
  virtual void drawLabel(std::string_view text) = 0;
  virtual void drawLegendLabel(std::string_view text) = 0;

  bool pageOpenedBefore_ = false;  // IPUNIT
  PageFrame frame_;
  CharacterSize characterSize_;
  DataMapping mapping_;
  float patternStep_ = 0.0f;  // PINCR
  // Where the patterned line stands and its step in the pattern.
  float patternX_ = 0.0f;
  float patternY_ = 0.0f;
  int32_t step_ = 0;
};

}  // namespace plot
