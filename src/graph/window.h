// The data window of a graph and the label increments of its axes.
#pragma once

namespace graph {

// Data values at the frame's left (Xs), bottom (Ys), right (Xe) and top (Ye)
// edges; a window may run backwards (Xe below Xs).
struct Window {
  float Xs = 0.0f;
  float Ys = 0.0f;
  float Xe = 0.0f;
  float Ye = 0.0f;
};

// Steps between labelled ticks, and between grid lines, of the x and y axes.
struct Increments {
  float Dx = 0.0f;
  float Dy = 0.0f;
};

}  // namespace graph
