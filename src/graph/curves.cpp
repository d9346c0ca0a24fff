#include "graph/curves.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "numeric/one_based.h"
#include "numeric/spline.h"
#include "records/replies.h"

namespace graph {
namespace {

using numeric::Array1;
using numeric::View1;

bool hasLength(float start, float stop) {
  return std::isfinite(start) && std::isfinite(stop) && start != stop;
}

// Inches per data unit along one axis, the window difference and the quotient
// in double precision; 0 for a window axis without length.
float axisScale(float frame0, float frame1, float start, float stop) {
  if (!hasLength(start, stop)) return 0.0f;
  return static_cast<float>(static_cast<double>(frame1 - frame0) /
                            (static_cast<double>(stop) - static_cast<double>(start)));
}

bool strictlyIncreasing(const float* X, int32_t N) {
  for (int32_t i = 1; i < N; ++i) {
    if (!(X[i] > X[i - 1])) return false;
  }
  return true;
}

// Why a curve cannot be drawn, or an empty text when it can.
std::string refusal(bool windowHasLength, const float* X, int32_t N) {
  if (!windowHasLength) {
    return "Curve not drawn: axis start and stop must be different numbers";
  }
  if (N < 2) return "Curve not drawn: fewer than two samples";
  if (N > CurvePlotter::MAX_SAMPLES) return "Curve not drawn: more than 32768 samples";
  if (!strictlyIncreasing(X, N)) return "Curve not drawn: sample x values must increase strictly";
  return {};
}

// The number of samples, capped just above the most a curve may have; x and y
// must hold as many values each (a caller's mistake otherwise).
int32_t sampleCount(std::span<const float> X, std::span<const float> Y) {
  if (X.size() != Y.size()) throw std::invalid_argument("curve samples: x and y differ in number");
  const size_t cap = static_cast<size_t>(CurvePlotter::MAX_SAMPLES) + 1;
  return static_cast<int32_t>(X.size() < cap ? X.size() : cap);
}

// A label field of the given width (blank-filled) cut to its last non-blank
// character; an all-blank field keeps one blank.
std::string legendText(std::string_view label, int32_t width) {
  std::string field(label.substr(0, static_cast<size_t>(width)));
  field.resize(static_cast<size_t>(width), ' ');
  int32_t n = records::lastNonBlank(field);
  if (n == 0) n = 1;
  return field.substr(0, static_cast<size_t>(n));
}

// How many of the N values are finite.
int32_t finiteCount(const float* Y, int32_t N) {
  int32_t count = 0;
  for (int32_t i = 0; i < N; ++i) {
    if (std::isfinite(Y[i])) ++count;
  }
  return count;
}

// Two console notes as one text, either of which may be empty.
std::string joined(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  return first + "; " + second;
}

}  // namespace

float PLIMIT(float v, float s, float e, float scale) {
  float result = v;
  if (scale > 0.0f) {
    if (v < s) result = s;
    if (v > e) result = e;
  } else {
    if (v > s) result = s;
    if (v < e) result = e;
  }
  return result;
}

void SPLINP(const float* X, const float* Y, int32_t N, float* B, float* C, float* D) {
  if (N < 1) return;
  numeric::SPLIN(X, Y, N, B, C, D);
}

// Without knots the value and slope are 0, as SPEVS gives them.
void SPEVP(const float* X, const float* Y, const float* B, const float* C, const float* D,
           int32_t N, float U, float& S, float& DS) {
  numeric::SPEVS(X, Y, B, C, D, N, U, S, DS);
}

// The spline over the caller's samples that resampling reads, and the
// resampled working points with the spline that the curve is drawn from.
// Every entry is written before it is read, so making them zeroes nothing.
struct CurvePlotter::Work {
  Array1<float, MAX_SAMPLES, numeric::Init::Unset> B1, C1, D1;
  Array1<float, MAX_WORKING, numeric::Init::Unset> XW, YW, B2, C2, D2;
};

CurvePlotter::CurvePlotter() : work_(new Work) {}
CurvePlotter::~CurvePlotter() = default;

std::string CurvePlotter::RAPLC(plot::Plotter& plot, std::span<const float> Xv,
                                std::span<const float> Yv, const Window& window, int32_t NS,
                                int32_t pattern) {
  const int32_t N = sampleCount(Xv, Yv);
  const float* Xp = Xv.data();
  const float* Yp = Yv.data();
  const float Xs = window.Xs;
  const float Ys = window.Ys;
  const float Xe = window.Xe;
  const float Ye = window.Ye;
  const plot::PageFrame& f = plot.frame();
  const plot::DataMapping mapping{std::isfinite(Xs) ? Xs : 0.0f, std::isfinite(Ys) ? Ys : 0.0f,
                                  axisScale(f.x0, f.x1, Xs, Xe), axisScale(f.y0, f.y1, Ys, Ye)};
  plot.setMapping(mapping);
  const bool windowHasLength = hasLength(Xs, Xe) && hasLength(Ys, Ye);
  if (std::string why = refusal(windowHasLength, Xp, N); !why.empty()) return why;

  std::string note;
  if (NS < 0) {
    NS = 0;
    note = "Steps between data below 0 taken as 0";
  } else if (NS > MAX_STEPS) {
    NS = MAX_STEPS;
    note = "Steps between data above 6999 taken as 6999";
  }

  const int32_t left = finiteCount(Yp, N);
  if (left == N) {
    drawSamples(plot, Xp, Yp, N, NS, window, pattern);
    return note;
  }
  if (left < 2) return "Curve not drawn: fewer than two samples with a finite value";
  // A sample without a finite value breaks the curve: each run of finite
  // samples is drawn on its own, a lone one as a dot.
  for (int32_t first = 0; first < N;) {
    if (!std::isfinite(Yp[first])) {
      ++first;
      continue;
    }
    int32_t end = first;
    while (end < N && std::isfinite(Yp[end])) ++end;
    drawSamples(plot, Xp + first, Yp + first, end - first, NS, window, pattern);
    first = end;
  }
  return joined(note, "Samples without a finite value left out of the curve: " +
                          std::to_string(N - left));
}

// Draws one curve through N samples with finite values (N >= 1), NS spline
// points between neighbours, clamped to the window; the plotter's data mapping
// is already set.
void CurvePlotter::drawSamples(plot::Plotter& plot, const float* Xp, const float* Yp, int32_t N,
                               int32_t NS, const Window& window, int32_t pattern) {
  const float Xs = window.Xs;
  const float Ys = window.Ys;
  const float Xe = window.Xe;
  const float Ye = window.Ye;
  const plot::PageFrame& f = plot.frame();
  const float XSCAL = plot.mapping().xScale;
  const float YSCAL = plot.mapping().yScale;
  const auto pageX = [&](float u) { return (u - Xs) * XSCAL + f.x0; };
  const auto pageY = [&](float v) { return (v - Ys) * YSCAL + f.y0; };
  if (N == 1) {
    const float x = pageX(PLIMIT(Xp[0], Xs, Xe, XSCAL));
    const float y = pageY(PLIMIT(Yp[0], Ys, Ye, YSCAL));
    plot.MOVEPP(plot::PEN_UP, x, y, pattern);
    plot.MOVEPP(plot::PEN_DOWN, x, y, pattern);
    return;
  }
  View1<const float> X{Xp}, Y{Yp};
  Work& w = *work_;

  // The curve is drawn through the samples themselves when they and the
  // steps between them make at most MAX_WORKING points; else through about
  // 7000 points resampled from the samples' own spline.
  const int32_t stepsPlusOne = NS + 1;
  const float* knotX = Xp;
  const float* knotY = Yp;
  int32_t P = N;
  if (static_cast<int64_t>(N) * stepsPlusOne > MAX_WORKING) {
    SPLINP(Xp, Yp, N, w.B1.data(), w.C1.data(), w.D1.data());
    const float a = X(1) > X(N) ? X(1) : X(N);
    const float b = X(1) < X(N) ? X(1) : X(N);
    const float q = (a - b) / 7000.0f * static_cast<float>(stepsPlusOne);
    P = static_cast<int32_t>(7000.0f / static_cast<float>(stepsPlusOne) + 1.0f);
    numeric::SplineCursor samples(Xp, Yp, w.B1.data(), w.C1.data(), w.D1.data(), N);
    for (int32_t i = 1; i <= P; ++i) {
      w.XW(i) = static_cast<float>(i - 1) * q + b;
      w.YW(i) = samples.valueAt(w.XW(i));
    }
    knotX = w.XW.data();
    knotY = w.YW.data();
  }
  SPLINP(knotX, knotY, P, w.B2.data(), w.C2.data(), w.D2.data());

  // The first point is the first sample itself.
  plot.MOVEPP(plot::PEN_UP, pageX(PLIMIT(X(1), Xs, Xe, XSCAL)), pageY(PLIMIT(Y(1), Ys, Ye, YSCAL)),
              pattern);
  View1<const float> knot{knotX};
  numeric::SplineCursor working(knotX, knotY, w.B2.data(), w.C2.data(), w.D2.data(), P);
  for (int32_t j = 2; j <= P; ++j) {
    const float h = (knot(j) - knot(j - 1)) / static_cast<float>(stepsPlusOne);
    for (int32_t k = 1; k <= stepsPlusOne; ++k) {
      const float u = static_cast<float>(k) * h + knot(j - 1);
      const float value = working.valueAt(u);
      plot.MOVEPP(plot::PEN_DOWN, pageX(PLIMIT(u, Xs, Xe, XSCAL)),
                  pageY(PLIMIT(value, Ys, Ye, YSCAL)), pattern);
    }
  }
}

void CurvePlotter::RAPLC(plot::Plotter& plot, records::Channels& channels, std::span<const float> X,
                         std::span<const float> Y, const Window& w, int32_t NS, int32_t pattern) {
  const std::string message = RAPLC(plot, X, Y, w, NS, pattern);
  if (!message.empty()) channels.writeFree(records::CONSOLE_OUT, message);
}

void TRACEL(plot::Plotter& plot, int32_t row, int32_t pattern, std::string_view upper,
            std::string_view lower) {
  const plot::CharacterSize note = plot.characterSize();
  plot.LTSIZE(note.width * 2.0f / 3.0f, note.height * 2.0f / 3.0f);
  const float w = plot.characterSize().width;
  const float h = plot.characterSize().height;
  const plot::PageFrame& f = plot.frame();

  // Rows lie three legend character heights apart.
  const float rowsAbove = static_cast<float>(static_cast<int64_t>(row) - 1);
  const float xl = 1.5f * w + f.x1;
  const float yl = f.y1 - rowsAbove * h * 3.0f - 1.5f * h;
  plot.MOVEPP(plot::PEN_UP, xl, yl, pattern);
  const float xe = 9.0f * plot.patternStep() + xl;
  plot.MOVEPP(plot::PEN_DOWN, xe, yl, pattern);

  plot.MOVEAP(plot::PEN_UP, xe + w / 2.0f, yl - h / 2.0f);
  plot.legendLabel(legendText(upper, LEGEND_UPPER_WIDTH));
  plot.MOVEAP(plot::PEN_UP, xl, yl - h / 2.0f - h);
  plot.legendLabel(legendText(lower, LEGEND_LOWER_WIDTH));
  plot.MOVEAP(plot::PEN_UP, xl, yl - h / 2.0f - h);

  plot.LTSIZE(note.width, note.height);
}

}  // namespace graph
