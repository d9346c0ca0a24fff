// Data curves through a spline, clamped to the axis window, and the entries
// of the trace legend.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "plot/plot_device.h"
#include "records/channels.h"

namespace graph {

// v clamped into the window [s, e]; the sign of scale tells the axis direction.
float PLIMIT(float v, float s, float e, float scale);

// The plot library's spline pair: the same spline as SPLIN and SPEVL.
void SPLINP(const float* X, const float* Y, int32_t N, float* B, float* C, float* D);
void SPEVP(const float* X, const float* Y, const float* B, const float* C, const float* D,
           int32_t N, float U, float& S, float& DS);

// Draws curves; owns the spline storage that every curve reuses.
class CurvePlotter {
 public:
  static constexpr int32_t MAX_SAMPLES = 32768;
  static constexpr int32_t MAX_WORKING = 7001;
  // Most steps between data points: more would leave a single working point.
  static constexpr int32_t MAX_STEPS = 6999;

  CurvePlotter();
  ~CurvePlotter();

  // Draws the curve through (X(i), Y(i)), i = 1..N, with NS spline points
  // between neighbouring samples, in the window (Xs, Ys)-(Xe, Ye), and sets the
  // page mapping in the shared plot state.
  //
  // A window axis with equal (or non-finite) ends gets a zero scale, and then
  // no curve is drawn; neither is one with fewer than two samples, more than
  // MAX_SAMPLES, or abscissae that do not increase strictly. NS below 0 is
  // taken as 0 and above MAX_STEPS as MAX_STEPS. Returns why the curve was not
  // drawn as drawn, or why NS was changed, as a console text (empty when
  // everything was as asked).
  std::string RAPLC(plot::PlotDevice& plot, const float* X, const float* Y, int32_t N, float Xs,
                    float Ys, float Xe, float Ye, int32_t NS, int32_t pattern);

  // The same, writing that text to the console as a free-form record.
  void RAPLC(plot::PlotDevice& plot, records::Channels& channels, const float* X, const float* Y,
             int32_t N, float Xs, float Ys, float Xe, float Ye, int32_t NS, int32_t pattern);

 private:
  struct Work;
  std::unique_ptr<Work> work_;
};

// One legend entry at the right of the frame: a line sample in the curve's
// pattern with an upper (16 characters) and a lower (20 characters) label.
void TRACEL(plot::PlotDevice& plot, int32_t row, int32_t pattern, std::string_view upper,
            std::string_view lower);

}  // namespace graph
