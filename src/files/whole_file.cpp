#include "files/whole_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/messages.h"
#include "files/output_files.h"

namespace files {
namespace {

std::string tooLarge(std::uint64_t maxBytes) {
  return "larger than the " + sizeText(maxBytes) + " an input file may take";
}

// Reads to the end of the descriptor, at most maxBytes; the reason it could
// not, or empty. A read cut short by a signal is tried again: a regular file
// of the capped size is read in moments, so a stop is seen right after.
std::string readToEnd(int descriptor, std::uint64_t maxBytes, std::string& bytes) {
  char block[65536];
  for (;;) {
    const ssize_t got = ::read(descriptor, block, sizeof block);
    if (got == 0) return {};
    if (got > 0) {
      // The file may have grown since its size was looked at.
      if (bytes.size() + static_cast<std::uint64_t>(got) > maxBytes) return tooLarge(maxBytes);
      bytes.append(block, static_cast<std::size_t>(got));
    } else if (errno != EINTR) {
      return systemReason(errno);
    }
  }
}

// Why the open file is not read: a folder, a device or pipe, a file too large.
std::string refusalOf(int descriptor, std::uint64_t maxBytes) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return systemReason(errno);
  if (S_ISDIR(status.st_mode)) return systemReason(EISDIR);
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  if (static_cast<std::uint64_t>(status.st_size) > maxBytes) return tooLarge(maxBytes);
  return {};
}

}  // namespace

WholeFile readWholeFile(const std::string& path, std::uint64_t maxBytes) {
  WholeFile file;
  // Non-blocking: opening a FIFO with no writer must not wait; it is refused below.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) {
    file.reason = systemReason(errno);
    return file;
  }
  file.reason = refusalOf(descriptor, maxBytes);
  if (file.reason.empty()) file.reason = readToEnd(descriptor, maxBytes, file.bytes);
  if (!file.reason.empty()) file.bytes.clear();
  ::close(descriptor);
  return file;
}

}  // namespace files
