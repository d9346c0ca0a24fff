// A scaled side view of the lens with chosen ray paths, in its own plot file.
#pragma once

#include <cstdint>

#include "plot/plot_device.h"
#include "records/channels.h"
#include "records/replies.h"

namespace picture {

// Draws the lens of M = 2N-1 entries (R1, Z1, R2, Z2 point at entry 1).
void LENPIC(records::Channels& channels, records::ReplyReader& replies, plot::PlotDevice& plot,
            const float* R1, const float* Z1, const float* R2, const float* Z2, int32_t M);

}  // namespace picture
