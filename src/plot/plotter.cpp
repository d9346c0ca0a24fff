/*
 * Turns graph and lens-picture calls into the implementation's primitives, but only once a page
 * has been opened in this run; before that, routines just keep their state. Patterned lines walk
 * from the stored pattern position in fixed steps, with pen up or down from a step counter that
 * cycles through the pattern number.
 */
#include "plot/plotter.h"

#include <cmath>
#include <string>

#include "records/replies.h"

namespace plot {
namespace {

// Pen state of a dash-pattern step: +1 down, -1 up.
int32_t penStateOf(int32_t counter, int32_t pattern) {
  // The counter runs 0 to pattern-1: pattern 2 alternates down, up, and pattern 1 stays on step 0,
  // so it draws solid.
  const bool up = (counter == 1 && pattern == 2) || (counter == 2 && pattern == 3) ||
                  (counter == 3 && pattern == 4) || counter == 4 || counter == 6 ||
                  (counter == 2 && (pattern == 5 || pattern == 6 || pattern == 7));
  return up ? PEN_UP : PEN_DOWN;
}

}  // namespace

void Plotter::openPage(std::string_view name) {
  pageOpenedBefore_ = true;
  beginPage(records::trimmedName(std::string(name.substr(0, PLOT_NAME_WIDTH))));
}

void Plotter::closePage() {
  if (pageOpenedBefore_) endPage();
}

void Plotter::PPEN(int32_t pen) {
  if (pageOpenedBefore_) selectPen(pen);
}

void Plotter::MOVEAP(int32_t penCode, float x, float y) {
  if (!pageOpenedBefore_ || (penCode != PEN_UP && penCode != PEN_DOWN)) return;
  moveTo(penCode == PEN_DOWN, x, y);
}

void Plotter::MOVEPP(int32_t penCode, float x, float y, int32_t pattern) {
  if (penCode == PEN_UP) {
    patternX_ = x;
    patternY_ = y;
    MOVEAP(PEN_UP, x, y);
    // Minus one, so the next advance lands on step 0, which is pen down for every pattern.
    step_ = -1;
    return;
  }
  // A pattern number below 1 has no cycle; it draws solid.
  const int32_t cycle = pattern < 1 ? 1 : pattern;
  const auto advance = [&] {
    step_ = (step_ + 1) % cycle;
    return penStateOf(step_, cycle);
  };
  const float increment = patternStep_;
  if (increment <= 0.0f) {
    patternX_ = x;
    patternY_ = y;
    MOVEAP(advance(), x, y);
    return;
  }
  const float dx = x - patternX_;
  const float dy = y - patternY_;
  const float d2 = dx * dx + dy * dy;
  const float d = std::sqrt(d2);
  // Also stops on NaN; a shorter move leaves the pattern position unchanged.
  if (!(d >= 1.0e-6f)) return;
  const float ux = (dx * increment) / d;
  const float uy = (dy * increment) / d;
  // The remainder shorter than a step is not drawn; it carries into the next call through
  // patternX_. For example, (0,0) to (1,0) at step 0.3 draws to 0.3, 0.6 and 0.9, then stops.
  for (float rest = d; rest >= increment; rest = rest - increment) {
    if (rest - increment == rest) break;  // a step too small to shorten the line
    patternX_ = patternX_ + ux;
    patternY_ = patternY_ + uy;
    MOVEAP(advance(), patternX_, patternY_);
  }
}

void Plotter::LTSIZE(float width, float height) {
  characterSize_ = {width, height};
  if (pageOpenedBefore_) setCharacterSize(characterSize_);
}

void Plotter::direction(bool upward) {
  if (pageOpenedBefore_) setTextDirection(upward);
}

void Plotter::textLabel(std::string_view text) {
  if (pageOpenedBefore_) drawLabel(text);
}

void Plotter::legendLabel(std::string_view text) {
  if (pageOpenedBefore_) drawLegendLabel(text);
}

}  // namespace plot
