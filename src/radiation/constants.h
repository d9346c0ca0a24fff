// The physical and angular constants the radiation models share.
#pragma once

#include <numbers>

namespace radiation {

inline constexpr double DEGREE = std::numbers::pi / 180.0;  // radians
inline constexpr double SPEED_OF_LIGHT = 299792458.0;       // metres per second

}  // namespace radiation
