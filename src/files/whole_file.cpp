#include "files/whole_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "files/messages.h"

namespace files {
namespace {

// Reads to the end of the descriptor; 0, or the error number of the read
// that failed. A read cut short by a signal is tried again.
int readToEnd(int descriptor, std::string& bytes) {
  char block[65536];
  for (;;) {
    const ssize_t got = ::read(descriptor, block, sizeof block);
    if (got == 0) return 0;
    if (got > 0) {
      bytes.append(block, static_cast<std::size_t>(got));
    } else if (errno != EINTR) {
      return errno;
    }
  }
}

}  // namespace

WholeFile readWholeFile(const std::string& path) {
  WholeFile file;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    file.reason = systemReason(errno);
    return file;
  }
  if (const int failure = readToEnd(descriptor, file.bytes)) {
    file.bytes.clear();
    file.reason = systemReason(failure);
  }
  ::close(descriptor);
  return file;
}

}  // namespace files
