// Interprets the HPGL commands the program writes into a page of lines and
// labels, in plotter units (1016 to the inch, origin at the lower left, y up).
//
// Understood: IN, SP, PU, PD, PA, SI, DI, LB. Every other command is skipped
// and reported once per mnemonic. Pen 0 (or below) draws nothing. A page
// without a character-size record draws its labels at the program's start-up
// character size, the one its page layout assumes.
//
// Hostile numbers are skipped and reported once per kind: coordinates that
// are not finite or lie beyond COORDINATE_LIMIT, such character sizes,
// directions that are not finite, pen numbers beyond the int range. Marks go
// to a sink as they are drawn; a long run of moves comes as several lines of
// at most MAX_LINE_POINTS points, each starting where the last one ended.
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "svg/hpgl.h"

namespace svg {

inline constexpr double UNITS_PER_INCH = 1016.0;
inline constexpr double UNITS_PER_CM = 400.0;
// Character size of a page with no character-size record: the start-up size,
// 0.114 by 0.15 inch, in the page's centimetre record ("SI 0.190, 0.250;").
inline constexpr double START_UP_CHAR_WIDTH_CM = 0.190;
inline constexpr double START_UP_CHAR_HEIGHT_CM = 0.250;
// The page a plot is drawn for: letter, landscape.
inline constexpr double PAGE_WIDTH_INCHES = 11.0;
inline constexpr double PAGE_HEIGHT_INCHES = 8.5;
// Coordinates and character cells beyond this many plotter units (2^30, some
// 26 km) are skipped as damaged.
inline constexpr double COORDINATE_LIMIT = 1073741824.0;
inline constexpr std::size_t MAX_LINE_POINTS = 4096;

struct Point {
  double x = 0.0;
  double y = 0.0;
};

// A run of pen-down moves in one pen; a single point is a dot.
struct Polyline {
  int pen = 1;
  std::vector<Point> points;
};

// One line of label text. The glyphs sit on the baseline from `origin` along
// the label direction; each character cell is `advance` wide and the capitals
// `capHeight` tall.
struct Label {
  int pen = 1;
  Point origin;
  double angleDegrees = 0.0;  // counter-clockwise from the x axis
  double advance = 0.0;
  double capHeight = 0.0;
  std::string text;  // the bytes of the label, without line ends
};

struct Box {
  double left = 0.0;
  double bottom = 0.0;
  double right = 0.0;
  double top = 0.0;
};

using Mark = std::variant<Polyline, Label>;

// Lines and labels in drawing order, the page box and what was skipped.
struct Page {
  std::vector<Mark> marks;
  Box box;                            // the letter page, grown to hold the drawing
  std::vector<std::string> warnings;  // one line per kind of skipped input
};

Page drawPage(const HpglProgram& program);

// Where marks go as they are drawn.
class MarkSink {
 public:
  virtual ~MarkSink() = default;
  virtual void add(const Polyline& line) = 0;
  virtual void add(const Label& label) = 0;
};

// What drawing a page found besides its marks.
struct Drawing {
  Box box;
  std::vector<std::string> warnings;
};

// Draws the commands the reader gives into the sink.
Drawing drawPage(HpglReader& reader, MarkSink& sink);

// The box a label's character cells cover (baseline to cap height).
Box labelBox(const Label& label);

}  // namespace svg
