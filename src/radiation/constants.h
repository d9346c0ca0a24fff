// The radiation library's limits; the physical constants are numeric's.
#pragma once

#include "numeric/constants.h"

namespace radiation {

using numeric::DEGREE;
using numeric::SPEED_OF_LIGHT;

// The highest frequency taken, in GHz (a wavelength of 0.3 micrometres):
// far beyond any dielectric lens antenna, and low enough that every figure
// of a lens of any size stays a finite number.
inline constexpr double MAX_FREQUENCY_GHZ = 1e6;

}  // namespace radiation
