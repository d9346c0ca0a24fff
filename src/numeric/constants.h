// Physical and angular constants, one home for the whole program.
#pragma once

#include <numbers>

namespace numeric {

inline constexpr double SPEED_OF_LIGHT = 299792458.0;       // metres per second, exact by definition of the metre
inline constexpr double DEGREE = std::numbers::pi / 180.0;  // radians in one degree

}  // namespace numeric
