/*
 * Formats a progress line from points done, total and elapsed seconds, adding the rate and time
 * left only once a point is done and a second has passed.
 */
#include "sweep/progress.h"

#include <cmath>

#include <fmt/format.h>

namespace sweep {
namespace {

std::string duration(double seconds) {
  const long long s = std::llround(seconds);
  if (s < 60) return fmt::format("{} s", s);
  if (s < 3600) return fmt::format("{} min {:02} s", s / 60, s % 60);
  // 3725 s gives "1 h 02 min"; seconds are dropped past an hour.
  return fmt::format("{} h {:02} min", s / 3600, (s % 3600) / 60);
}

}  // namespace

std::string progressText(std::size_t done, std::size_t total, double seconds) {
  std::string text = std::to_string(done) + " of " + std::to_string(total) + " points";
  if (seconds < 1.0 || done == 0) return text;
  const double rate = static_cast<double>(done) / seconds;
  text += fmt::format(", {:.0f} points/s", rate);
  return text + ", " + duration(static_cast<double>(total - done) / rate) + " left";
}

}  // namespace sweep
