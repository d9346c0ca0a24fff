#include "sweep/progress.h"

#include <cmath>
#include <cstdio>

namespace sweep {
namespace {

std::string duration(double seconds) {
  char buffer[64];
  const long long s = std::llround(seconds);
  if (s < 60) {
    std::snprintf(buffer, sizeof buffer, "%lld s", s);
  } else if (s < 3600) {
    std::snprintf(buffer, sizeof buffer, "%lld min %02lld s", s / 60, s % 60);
  } else {
    std::snprintf(buffer, sizeof buffer, "%lld h %02lld min", s / 3600, (s % 3600) / 60);
  }
  return buffer;
}

}  // namespace

std::string progressText(std::size_t done, std::size_t total, double seconds) {
  std::string text = std::to_string(done) + " of " + std::to_string(total) + " points";
  if (seconds < 1.0 || done == 0) return text;
  const double rate = static_cast<double>(done) / seconds;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, ", %.0f points/s", rate);
  text += buffer;
  return text + ", " + duration(static_cast<double>(total - done) / rate) + " left";
}

}  // namespace sweep
