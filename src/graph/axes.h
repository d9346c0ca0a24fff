// Everything drawn around a data curve: axes with ticks, numeric labels, axis
// titles, frame and grid. Positions come from the shared plot state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plot/plot_device.h"
#include "records/channels.h"

namespace graph {

// Bottom axis line with major ticks every D and minor ticks between them.
void XSCALE(plot::PlotDevice& plot, float S, float D, float E);
// Left axis line with its ticks.
void YSCALE(plot::PlotDevice& plot, float S, float D, float E);

// Numbers at the major ticks of both axes; the limit messages go to the console.
void GRDLB(plot::PlotDevice& plot, records::Channels& channels, float Dx, float Dy, float Sx,
           float Sy, float Ex, float Ey, float Fx, float Fy);

// Text of a numeric label with nd integer digits and nd2 decimals: the
// characters of its nw two-character words (2*nw characters).
void NUMBH(float v, std::string& text, int32_t nd, int32_t nd2, int32_t& nw);

// Axis titles of n characters.
void XNAME(plot::PlotDevice& plot, std::string_view text, int32_t n);
void YNAME(plot::PlotDevice& plot, std::string_view text, int32_t n);

// Frame rectangle and grid lines at the label increments, in a line pattern;
// the limit message goes to the console.
void GRIDL(plot::PlotDevice& plot, records::Channels& channels, float Dx, float Dy, float Sx,
           float Sy, float Ex, float Ey, int32_t pattern);

}  // namespace graph
