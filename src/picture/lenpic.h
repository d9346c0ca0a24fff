// A scaled side view of the lens with chosen ray paths, on its own page.
#pragma once

#include <span>

#include "plot/plotter.h"
#include "records/dialogue_io.h"

namespace picture {

// Draws the lens of M = 2N-1 entries: entry k of R1, Z1, R2 and Z2 belongs to
// ray k (all four hold M values). The page is closed at the end.
void LENPIC(records::DialogueIo& io, plot::Plotter& plot, std::span<const float> R1,
            std::span<const float> Z1, std::span<const float> R2, std::span<const float> Z2);

}  // namespace picture
