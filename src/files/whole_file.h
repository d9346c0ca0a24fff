// Reading an input file whole: the bytes, or the reason it cannot be read
// ("No such file or directory", "Is a directory", not a regular file, larger
// than the cap). Only regular files are read: a device or a pipe may never
// end, and a file is held in memory whole, so its size is capped.
#pragma once

#include <cstdint>
#include <string>

namespace files {

// The largest input file read whole (a feed table, an aperture field): far
// above any measured table, small beside the memory of any machine.
inline constexpr std::uint64_t MAX_INPUT_BYTES = std::uint64_t{16} << 20;

struct WholeFile {
  std::string bytes;
  std::string reason;  // empty when the file was read

  bool read() const { return reason.empty(); }
};

WholeFile readWholeFile(const std::string& path, std::uint64_t maxBytes = MAX_INPUT_BYTES);

}  // namespace files
