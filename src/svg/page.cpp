/*
 * Turns HPGL commands into lines and labels on a page in plotter units. A Plotter keeps the
 * position, pen, pen state, character size and direction. perform sends each command to a handler:
 * pen-down moves build a Polyline, and finished lines and labels go to a MarkSink while a bounding
 * box grows out from the letter page. Skipped input is counted by kind. Callers must perform every
 * command, then call finish, and only then read bounds, because finish sends the last open line
 * and adds it to the box. pageBox then rounds the bounds out to quarter inches.
 */
#include "svg/page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>

#include "text/utf8.h"

namespace svg {
namespace {

// A quarter inch, 254 plotter units: both the room kept around a drawing that overflows the letter
// page and the step the grown page is rounded to.
constexpr double PAGE_MARGIN = 0.25 * UNITS_PER_INCH;

// 11 by 8.5 inches gives 11176 by 8636 units, with its lower left at the origin.
Box letterPage() {
  return {0.0, 0.0, PAGE_WIDTH_INCHES * UNITS_PER_INCH, PAGE_HEIGHT_INCHES * UNITS_PER_INCH};
}

// Characters a label line occupies: as many as its text shows, each
// damaged UTF-8 sequence one replacement character.
double characterCount(const std::string& text) { return static_cast<double>(text::utf8CharacterCount(text)); }

// Grows the box just enough to hold p, so the box must start at a real point or at the page.
void include(Box& box, Point p) {
  box.left = std::min(box.left, p.x);
  box.right = std::max(box.right, p.x);
  box.bottom = std::min(box.bottom, p.y);
  box.top = std::max(box.top, p.y);
}

// Counts of skipped input, one warning line per kind.
struct Skipped {
  // Keyed by mnemonic, so finish writes one line per mnemonic, in mnemonic order.
  std::map<std::string, int> unknown, unreadable;
  int coordinates = 0, sizes = 0, directions = 0, pens = 0;
};

// times(3, "move", "moves") gives "3 moves"; a count of 1 takes the singular.
std::string times(int count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// NaN fails isfinite; exactly ±2^30 is still accepted.
bool withinLimit(double value) { return std::isfinite(value) && std::fabs(value) <= COORDINATE_LIMIT; }

// The pen and label state of the plotter while the commands are read.
class Plotter {
 public:
  explicit Plotter(MarkSink& sink) : sink_(sink) {}

  // The letter page and everything drawn on or beyond it.
  const Box& bounds() const { return bounds_; }

  // Unreadable and unknown commands are counted only on their first piece, so a long command split
  // into pieces adds one to the count.
  void perform(const HpglCommand& c) {
    if (!c.readable) {
      if (!c.continued) ++skipped_.unreadable[c.mnemonic];
      return;
    }
    const auto& n = c.numbers;
    if (c.mnemonic == "IN") {
      initialise();
    } else if (c.mnemonic == "SP") {
      selectPen(n);
    } else if (c.mnemonic == "PU" || c.mnemonic == "PD") {
      // The pen state is set before the moves, so "PD x,y" draws to x,y, and "PU x,y" closes the
      // open line before moving.
      setPenDown(c.mnemonic == "PD");
      moveThrough(c);
    } else if (c.mnemonic == "PA") {
      moveThrough(c);
    } else if (c.mnemonic == "SI") {
      characterSize(c);
    } else if (c.mnemonic == "DI") {
      direction(c);
    } else if (c.mnemonic == "LB") {
      label(c.text, c.continued);
    } else if (!c.continued) {
      ++skipped_.unknown[c.mnemonic];
    }
  }

  // endLine comes first so the last open line reaches the sink and the bounds before the counts
  // are reported.
  std::vector<std::string> finish() {
    endLine();
    std::vector<std::string> warnings;
    for (const auto& [mnemonic, count] : skipped_.unknown) {
      warnings.push_back("skipped " + times(count, "'" + mnemonic + "' command", "'" + mnemonic + "' commands") +
                         " (not drawn)");
    }
    for (const auto& [mnemonic, count] : skipped_.unreadable) {
      warnings.push_back("skipped " + times(count, "'" + mnemonic + "' command", "'" + mnemonic + "' commands") +
                         " with parameters that are not numbers");
    }
    // This is COORDINATE_LIMIT written out, as 2147483647 below is INT32_MAX; if either limit
    // changes, the text must change with it.
    const std::string beyond = " (not finite, or beyond 1073741824 plotter units)";
    if (skipped_.coordinates > 0) {
      warnings.push_back("skipped " + times(skipped_.coordinates, "move", "moves") + " to coordinates" + beyond);
    }
    if (skipped_.sizes > 0) {
      warnings.push_back("skipped " + times(skipped_.sizes, "character size", "character sizes") + beyond);
    }
    if (skipped_.directions > 0) {
      warnings.push_back("skipped " + times(skipped_.directions, "direction", "directions") + " (not finite)");
    }
    if (skipped_.pens > 0) {
      warnings.push_back("skipped " + times(skipped_.pens, "pen number", "pen numbers") +
                         " (not finite, or beyond 2147483647)");
    }
    return warnings;
  }

 private:
  // The pen number and the label line start are left as they were.
  void initialise() {
    endLine();
    position_ = {};
    penDown_ = false;
    widthCm_ = START_UP_CHAR_WIDTH_CM;
    heightCm_ = START_UP_CHAR_HEIGHT_CM;
    angle_ = 0.0;
  }

  // SP with no parameter selects pen 0, which draws nothing. The cast truncates toward zero, so
  // 2.7 selects pen 2. A rejected number leaves both the pen and the open line alone. The line is
  // ended before the change so it keeps its own pen.
  void selectPen(const std::vector<double>& n) {
    if (!n.empty() && !(std::isfinite(n[0]) && std::fabs(n[0]) <= INT32_MAX)) {
      ++skipped_.pens;
      return;
    }
    endLine();
    pen_ = n.empty() ? 0 : static_cast<int>(n[0]);
  }

  // Only a change from down to up ends the line. PD while the pen is down goes on with the same
  // line.
  void setPenDown(bool down) {
    if (penDown_ && !down) endLine();
    penDown_ = down;
  }

  // With an odd count, the whole command is dropped and no move is made. A skipped pair leaves the
  // position where it was, so the next good pair draws from the last good point.
  void moveThrough(const HpglCommand& c) {
    if (c.numbers.size() % 2 != 0) {
      ++skipped_.unreadable[c.mnemonic];
      return;
    }
    for (size_t i = 0; i < c.numbers.size(); i += 2) {
      if (!withinLimit(c.numbers[i]) || !withinLimit(c.numbers[i + 1])) {
        ++skipped_.coordinates;
        continue;
      }
      moveTo({c.numbers[i], c.numbers[i + 1]});
    }
  }

  // Moves with the pen up, or with pen 0 or below, only update the position. A new line starts at
  // the current position. A line that is full is sent and reopened at its last point, so the run
  // stays joined: after 4096 points, the next line holds point 4096 and then the target.
  void moveTo(Point target) {
    if (penDown_ && pen_ > 0) {
      if (line_.points.size() >= MAX_LINE_POINTS) {
        const Point last = line_.points.back();
        endLine();
        line_.points.push_back(last);
      }
      if (line_.points.empty()) line_.points.push_back(position_);
      line_.pen = pen_;
      line_.points.push_back(target);
    }
    position_ = target;
  }

  // A line with fewer than two points is dropped. Bounds grow only from lines that are sent.
  void endLine() {
    if (line_.points.size() >= 2) {
      for (Point p : line_.points) include(bounds_, p);
      sink_.add(line_);
    }
    line_.points.clear();
  }

  // Sizes are in centimetres and checked after scaling to plotter units: a width of 3e6 cm (1.2e9
  // units) is skipped. One parameter, or three, counts as unreadable.
  void characterSize(const HpglCommand& c) {
    if (c.numbers.empty()) {
      widthCm_ = START_UP_CHAR_WIDTH_CM;
      heightCm_ = START_UP_CHAR_HEIGHT_CM;
    } else if (c.numbers.size() == 2) {
      if (!withinLimit(c.numbers[0] * UNITS_PER_CM) || !withinLimit(c.numbers[1] * UNITS_PER_CM)) {
        ++skipped_.sizes;
        return;
      }
      widthCm_ = c.numbers[0];
      heightCm_ = c.numbers[1];
    } else {
      ++skipped_.unreadable[c.mnemonic];
    }
  }

  // The angle is atan2(rise, run) in degrees: DI 0,1 gives 90 and DI -1,0 gives 180. DI 0,0 and
  // wrong counts are unreadable.
  void direction(const HpglCommand& c) {
    if (c.numbers.empty()) {
      angle_ = 0.0;
    } else if (c.numbers.size() == 2 && !(std::isfinite(c.numbers[0]) && std::isfinite(c.numbers[1]))) {
      ++skipped_.directions;
    } else if (c.numbers.size() == 2 && (c.numbers[0] != 0.0 || c.numbers[1] != 0.0)) {
      angle_ = std::atan2(c.numbers[1], c.numbers[0]) * 180.0 / std::numbers::pi;
    } else {
      ++skipped_.unreadable[c.mnemonic];
    }
  }

  // Draws the label's lines; a line feed moves one line down (two character
  // heights), a carriage return back to the start of the line, a backspace one
  // character back. The pen ends after the last character, as on a plotter.
  // A later piece of a long label goes on from where the one before ended.
  void label(const std::string& text, bool continued) {
    endLine();
    const double radians = angle_ * std::numbers::pi / 180.0;
    const Point along{std::cos(radians), std::sin(radians)};
    // This is along turned a quarter turn clockwise; at angle 0 it is (0,-1), because y runs up.
    const Point down{along.y, -along.x};
    // At the start-up size the cell is 1.5 × 0.19 × 400 = 114 units, and lines are 2 × 0.25 × 400
    // = 200 units apart.
    const double advance = 1.5 * widthCm_ * UNITS_PER_CM;
    const double lineSpacing = 2.0 * heightCm_ * UNITS_PER_CM;
    // A later piece keeps the line start of the pieces before it, so a carriage return goes back
    // to where the whole label began.
    if (!continued) lineStart_ = position_;
    std::string pending;
    Point pendingOrigin = position_;
    // Draws the run of printable bytes collected so far and moves the position past it. The
    // distance is counted in characters, so a two-byte UTF-8 character moves one cell. A run of
    // blanks draws nothing but still advances.
    const auto flush = [&] {
      const double count = characterCount(pending);
      if (pending.find_first_not_of(' ') != std::string::npos) {
        addLabel(pendingOrigin, pending, advance);
      }
      position_ = {pendingOrigin.x + along.x * advance * count,
                   pendingOrigin.y + along.y * advance * count};
      pending.clear();
    };
    for (char ch : text) {
      const auto byte = static_cast<unsigned char>(ch);
      // Printable bytes run from 0x20 up, leaving out DEL and keeping UTF-8 bytes. Any other
      // control byte ends the run; those other than LF, CR and BS then do nothing more.
      if (byte >= 0x20 && byte != 0x7F) {
        if (pending.empty()) pendingOrigin = position_;
        pending.push_back(ch);
        continue;
      }
      flush();
      if (ch == '\n') {
        lineStart_ = {lineStart_.x + down.x * lineSpacing, lineStart_.y + down.y * lineSpacing};
        position_ = {position_.x + down.x * lineSpacing, position_.y + down.y * lineSpacing};
      } else if (ch == '\r') {
        position_ = lineStart_;
      } else if (ch == '\b') {
        // A backspace only moves back one cell; nothing already drawn is erased.
        position_ = {position_.x - along.x * advance, position_.y - along.y * advance};
      }
    }
    flush();
  }

  // With pen 0 or below there is no label, though flush still advances the position. Two opposite
  // corners are enough because labelBox is already axis-aligned.
  void addLabel(Point origin, const std::string& text, double advance) {
    if (pen_ <= 0) return;
    Label label{pen_, origin, angle_, advance, heightCm_ * UNITS_PER_CM, text::validUtf8(text)};
    const Box box = labelBox(label);
    include(bounds_, {box.left, box.bottom});
    include(bounds_, {box.right, box.top});
    sink_.add(label);
  }

  MarkSink& sink_;
  Point position_;
  Point lineStart_;
  bool penDown_ = false;
  // Pen 1 until SP, so a plot without SP still draws.
  int pen_ = 1;
  double widthCm_ = START_UP_CHAR_WIDTH_CM;
  double heightCm_ = START_UP_CHAR_HEIGHT_CM;
  double angle_ = 0.0;
  Polyline line_;
  // Starting at the letter page means the page is never smaller than letter.
  Box bounds_ = letterPage();
  Skipped skipped_;
};

// Keeps every mark, for a page held whole.
class MarkList : public MarkSink {
 public:
  // Holds a reference: the vector must outlive the list.
  explicit MarkList(std::vector<Mark>& marks) : marks_(marks) {}
  void add(const Polyline& line) override { marks_.emplace_back(line); }
  void add(const Label& label) override { marks_.emplace_back(label); }

 private:
  std::vector<Mark>& marks_;
};

// The letter page, grown on each side the drawing reaches beyond to hold it
// with a quarter inch to spare, in whole quarter inches.
Box pageBox(const Box& bounds) {
  const Box letter = letterPage();
  // Rounds outward past the margin. A right edge at 11500 gives ceil(11754 / 254) × 254 = 11938,
  // and a left edge at -100 gives floor(-354 / 254) × 254 = -508.
  const auto down = [](double v) { return std::floor((v - PAGE_MARGIN) / PAGE_MARGIN) * PAGE_MARGIN; };
  const auto up = [](double v) { return std::ceil((v + PAGE_MARGIN) / PAGE_MARGIN) * PAGE_MARGIN; };
  return {bounds.left < letter.left ? down(bounds.left) : letter.left,
          bounds.bottom < letter.bottom ? down(bounds.bottom) : letter.bottom,
          bounds.right > letter.right ? up(bounds.right) : letter.right,
          bounds.top > letter.top ? up(bounds.top) : letter.top};
}

}  // namespace

// Covers the four corners of the label's cells: the origin, the end of the baseline, and both ends
// of the cap line. With angle 90, the text runs up in y and the capitals extend toward -x.
Box labelBox(const Label& label) {
  const double radians = label.angleDegrees * std::numbers::pi / 180.0;
  const Point along{std::cos(radians), std::sin(radians)};
  const Point up{-along.y, along.x};
  const double length = label.advance * characterCount(label.text);
  Box box{label.origin.x, label.origin.y, label.origin.x, label.origin.y};
  for (const auto& [a, u] : {std::pair{length, 0.0}, {0.0, label.capHeight}, {length, label.capHeight}}) {
    include(box, {label.origin.x + along.x * a + up.x * u, label.origin.y + along.y * a + up.y * u});
  }
  return box;
}

Page drawPage(const HpglProgram& program) {
  Page page;
  // The reader's problems come first, then the plotter's counts.
  page.warnings = program.problems;
  MarkList marks(page.marks);
  Plotter plotter(marks);
  for (const HpglCommand& command : program.commands) plotter.perform(command);
  const auto warnings = plotter.finish();
  page.warnings.insert(page.warnings.end(), warnings.begin(), warnings.end());
  page.box = pageBox(plotter.bounds());
  return page;
}

// The reader's problems are taken only after the loop, when they are complete. A read error thrown
// by the source passes through to the caller.
Drawing drawPage(HpglReader& reader, MarkSink& sink) {
  Plotter plotter(sink);
  HpglCommand command;
  while (reader.next(command)) plotter.perform(command);
  Drawing drawing;
  drawing.warnings = reader.problems();
  const auto warnings = plotter.finish();
  drawing.warnings.insert(drawing.warnings.end(), warnings.begin(), warnings.end());
  drawing.box = pageBox(plotter.bounds());
  return drawing;
}

}  // namespace svg
