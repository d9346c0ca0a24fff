// Reading an input file whole: the bytes, or the system's reason it cannot
// be read ("No such file or directory", "Is a directory").
#pragma once

#include <string>

namespace files {

struct WholeFile {
  std::string bytes;
  std::string reason;  // empty when the file was read

  bool read() const { return reason.empty(); }
};

WholeFile readWholeFile(const std::string& path);

}  // namespace files
