// The text of a long run's progress line: points done of the total, the rate
// and the time left.
#pragma once

#include <cstddef>
#include <string>

namespace sweep {

// "1234 of 10000 points, 987 points/s, 9 s left" (minutes and hours for
// longer waits; no rate or time left before the first second).
std::string progressText(std::size_t done, std::size_t total, double seconds);

}  // namespace sweep
