#include "svg/page.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace svg {
namespace {

constexpr double PAGE_MARGIN = 0.25 * UNITS_PER_INCH;

Box letterPage() {
  return {0.0, 0.0, PAGE_WIDTH_INCHES * UNITS_PER_INCH, PAGE_HEIGHT_INCHES * UNITS_PER_INCH};
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Characters a label line occupies: one per UTF-8 character, one per byte otherwise.
double characterCount(const std::string& text) {
  return static_cast<double>(std::count_if(text.begin(), text.end(),
                                           [](char c) { return !isContinuationByte(c); }));
}

void include(Box& box, Point p) {
  box.left = std::min(box.left, p.x);
  box.right = std::max(box.right, p.x);
  box.bottom = std::min(box.bottom, p.y);
  box.top = std::max(box.top, p.y);
}

// The pen and label state of the plotter while the commands are read.
class Plotter {
 public:
  explicit Plotter(Page& page) : page_(page) {}

  // The letter page and everything drawn on or beyond it.
  const Box& bounds() const { return bounds_; }

  void run(const HpglProgram& program) {
    for (const HpglCommand& command : program.commands) perform(command);
    endLine();
    for (const auto& [mnemonic, count] : unknown_) {
      page_.warnings.push_back("skipped " + std::to_string(count) + " '" + mnemonic +
                               "' command" + (count == 1 ? "" : "s") + " (not drawn)");
    }
    for (const auto& [mnemonic, count] : unreadable_) {
      page_.warnings.push_back("skipped " + std::to_string(count) + " '" + mnemonic +
                               "' command" + (count == 1 ? "" : "s") +
                               " with parameters that are not numbers");
    }
  }

 private:
  void perform(const HpglCommand& c) {
    if (!c.readable) {
      ++unreadable_[c.mnemonic];
      return;
    }
    const auto& n = c.numbers;
    if (c.mnemonic == "IN") {
      initialise();
    } else if (c.mnemonic == "SP") {
      endLine();
      // A pen number no int holds selects no pen, like pen 0: it draws nothing.
      pen_ = n.empty() || !(std::fabs(n[0]) < 2147483648.0) ? 0 : static_cast<int>(n[0]);
    } else if (c.mnemonic == "PU" || c.mnemonic == "PD") {
      setPenDown(c.mnemonic == "PD");
      moveThrough(c);
    } else if (c.mnemonic == "PA") {
      moveThrough(c);
    } else if (c.mnemonic == "SI") {
      characterSize(c);
    } else if (c.mnemonic == "DI") {
      direction(c);
    } else if (c.mnemonic == "LB") {
      label(c.text);
    } else {
      ++unknown_[c.mnemonic];
    }
  }

  void initialise() {
    endLine();
    position_ = {};
    penDown_ = false;
    widthCm_ = START_UP_CHAR_WIDTH_CM;
    heightCm_ = START_UP_CHAR_HEIGHT_CM;
    angle_ = 0.0;
  }

  void setPenDown(bool down) {
    if (penDown_ && !down) endLine();
    penDown_ = down;
  }

  void moveThrough(const HpglCommand& c) {
    if (c.numbers.size() % 2 != 0) {
      ++unreadable_[c.mnemonic];
      return;
    }
    for (size_t i = 0; i < c.numbers.size(); i += 2) moveTo({c.numbers[i], c.numbers[i + 1]});
  }

  void moveTo(Point target) {
    if (penDown_ && pen_ > 0) {
      if (line_.points.empty()) {
        line_.pen = pen_;
        line_.points.push_back(position_);
      }
      line_.points.push_back(target);
    }
    position_ = target;
  }

  void endLine() {
    if (line_.points.size() >= 2) {
      for (Point p : line_.points) include(bounds_, p);
      page_.marks.emplace_back(std::move(line_));
    }
    line_ = {};
  }

  void characterSize(const HpglCommand& c) {
    if (c.numbers.empty()) {
      widthCm_ = START_UP_CHAR_WIDTH_CM;
      heightCm_ = START_UP_CHAR_HEIGHT_CM;
    } else if (c.numbers.size() == 2) {
      widthCm_ = c.numbers[0];
      heightCm_ = c.numbers[1];
    } else {
      ++unreadable_[c.mnemonic];
    }
  }

  void direction(const HpglCommand& c) {
    if (c.numbers.empty()) {
      angle_ = 0.0;
    } else if (c.numbers.size() == 2 && (c.numbers[0] != 0.0 || c.numbers[1] != 0.0)) {
      angle_ = std::atan2(c.numbers[1], c.numbers[0]) * 180.0 / std::numbers::pi;
    } else {
      ++unreadable_[c.mnemonic];
    }
  }

  // Draws the label's lines; a line feed moves one line down (two character
  // heights), a carriage return back to the start of the line, a backspace one
  // character back. The pen ends after the last character, as on a plotter.
  void label(const std::string& text) {
    endLine();
    const double radians = angle_ * std::numbers::pi / 180.0;
    const Point along{std::cos(radians), std::sin(radians)};
    const Point down{along.y, -along.x};
    const double advance = 1.5 * widthCm_ * UNITS_PER_CM;
    const double lineSpacing = 2.0 * heightCm_ * UNITS_PER_CM;
    Point lineStart = position_;
    std::string pending;
    Point pendingOrigin = position_;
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
      if (byte >= 0x20 && byte != 0x7F) {
        if (pending.empty()) pendingOrigin = position_;
        pending.push_back(ch);
        continue;
      }
      flush();
      if (ch == '\n') {
        lineStart = {lineStart.x + down.x * lineSpacing, lineStart.y + down.y * lineSpacing};
        position_ = {position_.x + down.x * lineSpacing, position_.y + down.y * lineSpacing};
      } else if (ch == '\r') {
        position_ = lineStart;
      } else if (ch == '\b') {
        position_ = {position_.x - along.x * advance, position_.y - along.y * advance};
      }
    }
    flush();
  }

  void addLabel(Point origin, const std::string& text, double advance) {
    if (pen_ <= 0) return;
    Label label{pen_, origin, angle_, advance, heightCm_ * UNITS_PER_CM, text};
    const Box box = labelBox(label);
    include(bounds_, {box.left, box.bottom});
    include(bounds_, {box.right, box.top});
    page_.marks.emplace_back(std::move(label));
  }

  Page& page_;
  Point position_;
  bool penDown_ = false;
  int pen_ = 1;
  double widthCm_ = START_UP_CHAR_WIDTH_CM;
  double heightCm_ = START_UP_CHAR_HEIGHT_CM;
  double angle_ = 0.0;
  Polyline line_;
  Box bounds_ = letterPage();
  std::map<std::string, int> unknown_;
  std::map<std::string, int> unreadable_;
};

// The letter page, grown on each side the drawing reaches beyond to hold it
// with a quarter inch to spare, in whole quarter inches.
Box pageBox(const Box& bounds) {
  const Box letter = letterPage();
  const auto down = [](double v) { return std::floor((v - PAGE_MARGIN) / PAGE_MARGIN) * PAGE_MARGIN; };
  const auto up = [](double v) { return std::ceil((v + PAGE_MARGIN) / PAGE_MARGIN) * PAGE_MARGIN; };
  return {bounds.left < letter.left ? down(bounds.left) : letter.left,
          bounds.bottom < letter.bottom ? down(bounds.bottom) : letter.bottom,
          bounds.right > letter.right ? up(bounds.right) : letter.right,
          bounds.top > letter.top ? up(bounds.top) : letter.top};
}

}  // namespace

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
  page.warnings = program.problems;
  Plotter plotter(page);
  plotter.run(program);
  page.box = pageBox(plotter.bounds());
  return page;
}

}  // namespace svg
