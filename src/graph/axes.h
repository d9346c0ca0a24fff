// Everything drawn around a data curve: axes with ticks, numeric labels, axis
// titles, frame and grid. Positions come from the plotter's frame, character
// size and data mapping.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graph/window.h"
#include "plot/plotter.h"
#include "records/channels.h"

namespace graph {

// Bottom axis line with major ticks every D and minor ticks between them.
void XSCALE(plot::Plotter& plot, float S, float D, float E);
// Left axis line with its ticks.
void YSCALE(plot::Plotter& plot, float S, float D, float E);

// Numbers at the major ticks of both axes, the values multiplied by Fx and Fy;
// the limit messages go to the console. Nothing before a page was opened.
void GRDLB(plot::Plotter& plot, records::Channels& channels, Increments D, const Window& w,
           float Fx, float Fy);

// Text of a numeric label with nd integer digits and nd2 decimals: the
// characters of its nw two-character words (2*nw characters).
void NUMBH(float v, std::string& text, int32_t nd, int32_t nd2, int32_t& nw);

// Axis titles of n characters; nothing before a page was opened.
void XNAME(plot::Plotter& plot, std::string_view text, int32_t n);
void YNAME(plot::Plotter& plot, std::string_view text, int32_t n);

// Frame rectangle and grid lines at the label increments, in a line pattern;
// the limit message goes to the console.
void GRIDL(plot::Plotter& plot, records::Channels& channels, Increments D, const Window& w,
           int32_t pattern);

// Tick arithmetic, apart from drawing.

// An axis from S to E can be ticked, labelled and gridded every D only when D
// is finite, nonzero and has the sign of E - S (so E differs from S).
bool incrementFits(float S, float D, float E);

// Most major ticks one axis gets; an increment asking for more draws none.
inline constexpr int32_t MAX_MAJOR_TICKS = 10001;

// Major ticks of the axis: trunc((E - S) / D + 1.1); 0 when D does not fit
// the axis or asks for more than MAX_MAJOR_TICKS.
int32_t majorTickCount(float S, float D, float E);

// Minor divisions of one major interval, from the leading digit of |D|:
// 1 gives 10, 2 gives 4, 2.5 gives 5, 3 gives 6, 4 to 9 give themselves.
int32_t minorDivisions(float D);

// Twelve characters that stand for a label too long for its six words.
inline constexpr std::string_view OVERSIZED_LABEL = "************";

}  // namespace graph
