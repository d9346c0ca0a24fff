// The physical and angular constants the radiation models share.
#pragma once

#include <numbers>

namespace radiation {

inline constexpr double DEGREE = std::numbers::pi / 180.0;  // radians
inline constexpr double SPEED_OF_LIGHT = 299792458.0;       // metres per second
// The highest frequency taken, in GHz (a wavelength of 0.3 micrometres):
// far beyond any dielectric lens antenna, and low enough that every figure
// of a lens of any size stays a finite number.
inline constexpr double MAX_FREQUENCY_GHZ = 1e6;

}  // namespace radiation
