// A plotter that writes no file: it keeps every primitive call, so tests can
// check what a graph or picture drew in inches and texts, apart from HPGL.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "plot/plotter.h"

namespace plottest {

// One primitive call. Moves keep x and y in inches; sizes keep the character
// width and height in x and y.
struct Call {
  enum Kind { OPEN, CLOSE, PEN, UP, DOWN, SIZE, UPWARD_TEXT, ALONG_X_TEXT, LABEL, LEGEND };
  Kind kind;
  float x = 0.0f;
  float y = 0.0f;
  int32_t pen = 0;
  std::string text = {};  // page name or label text

  bool isMove() const { return kind == UP || kind == DOWN; }
  // Where a move went, within a tolerance in inches.
  bool at(float px, float py, float tolerance = 1.0e-4f) const {
    return isMove() && std::fabs(x - px) <= tolerance && std::fabs(y - py) <= tolerance;
  }
};

// A call as text, for readable failures and whole-list comparisons.
inline std::string describe(const Call& c) {
  const auto inches = [](float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(v));
    return std::string(buffer);
  };
  switch (c.kind) {
    case Call::OPEN: return "open " + c.text;
    case Call::CLOSE: return "close";
    case Call::PEN: return "pen " + std::to_string(c.pen);
    case Call::UP: return "up " + inches(c.x) + " " + inches(c.y);
    case Call::DOWN: return "down " + inches(c.x) + " " + inches(c.y);
    case Call::SIZE: return "size " + inches(c.x) + " " + inches(c.y);
    case Call::UPWARD_TEXT: return "text upward";
    case Call::ALONG_X_TEXT: return "text along x";
    case Call::LABEL: return "label " + c.text;
    case Call::LEGEND: return "legend " + c.text;
  }
  return "?";
}

inline std::vector<std::string> describe(const std::vector<Call>& calls) {
  std::vector<std::string> lines;
  for (const Call& c : calls) lines.push_back(describe(c));
  return lines;
}

class RecordingPlotter final : public plot::Plotter {
 public:
  std::vector<Call> calls;

  bool isOpen() const override { return open_; }

 private:
  void beginPage(std::string_view name) override {
    open_ = true;
    calls.push_back({.kind = Call::OPEN, .text = std::string(name)});
  }
  void endPage() override {
    open_ = false;
    calls.push_back({.kind = Call::CLOSE});
  }
  void selectPen(int32_t pen) override { calls.push_back({.kind = Call::PEN, .pen = pen}); }
  void moveTo(bool penDown, float x, float y) override {
    calls.push_back({.kind = penDown ? Call::DOWN : Call::UP, .x = x, .y = y});
  }
  void setCharacterSize(plot::CharacterSize size) override {
    calls.push_back({.kind = Call::SIZE, .x = size.width, .y = size.height});
  }
  void setTextDirection(bool upward) override {
    calls.push_back({.kind = upward ? Call::UPWARD_TEXT : Call::ALONG_X_TEXT});
  }
  void drawLabel(std::string_view text) override {
    calls.push_back({.kind = Call::LABEL, .text = std::string(text)});
  }
  void drawLegendLabel(std::string_view text) override {
    calls.push_back({.kind = Call::LEGEND, .text = std::string(text)});
  }

  bool open_ = false;
};

}  // namespace plottest
