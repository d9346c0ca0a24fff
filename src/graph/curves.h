// Data curves through a spline, clamped to the axis window, and the entries
// of the trace legend.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "graph/window.h"
#include "plot/plotter.h"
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

  // Draws the curve through the N samples (X(i), Y(i)) (Y holds as many
  // values as X), with NS spline points between neighbouring samples, in the
  // window w, and sets the plotter's data mapping from the window and frame.
  //
  // A window axis with equal (or non-finite) ends gets a zero scale, and then
  // no curve is drawn; neither is one with fewer than two samples, more than
  // MAX_SAMPLES, or abscissae that do not increase strictly. Samples whose
  // value Y(i) is not finite are left out and break the curve: each run of
  // finite samples is drawn as a curve of its own, a lone sample as a dot,
  // and nothing when fewer than two samples are finite. NS below 0 is
  // taken as 0 and above MAX_STEPS as MAX_STEPS. Returns why the curve was not
  // drawn as drawn, or why NS was changed, as a console text (empty when
  // everything was as asked).
  std::string RAPLC(plot::Plotter& plot, std::span<const float> X, std::span<const float> Y,
                    const Window& w, int32_t NS, int32_t pattern);

  // The same, writing that text to the console as a free-form record.
  void RAPLC(plot::Plotter& plot, records::Channels& channels, std::span<const float> X,
             std::span<const float> Y, const Window& w, int32_t NS, int32_t pattern);

 private:
  void drawSamples(plot::Plotter& plot, const float* X, const float* Y, int32_t N, int32_t NS,
                   const Window& w, int32_t pattern);

  struct Work;
  std::unique_ptr<Work> work_;
};

// Characters of the upper and lower legend labels.
inline constexpr int32_t LEGEND_UPPER_WIDTH = 16;
inline constexpr int32_t LEGEND_LOWER_WIDTH = 20;

// One legend entry at the right of the frame: a line sample in the curve's
// pattern with an upper and a lower label, in characters two thirds the size.
void TRACEL(plot::Plotter& plot, int32_t row, int32_t pattern, std::string_view upper,
            std::string_view lower);

}  // namespace graph
