/*
 * Wraps system file descriptors for the records layer. The identity helpers turn a name or an open
 * descriptor into a device, an inode and a regular-file flag. FileWriter gathers text in an
 * OutputBuffer and hands it to write() once the buffer reaches 64 KiB, at flush() and at close();
 * the destructor closes. FileReader reads 64 KiB chunks into a string and cuts lines from it at a
 * moving offset. Each class must be opened before it is used.
 */
#include "records/file_channel.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace records {
namespace {

// The regular flag comes from the mode, and sameFileAs needs it on both sides, so two identities
// taken from a device or a pipe never match.
FileIdentity identityOf(const struct stat& status) {
  return {status.st_dev, status.st_ino, S_ISREG(status.st_mode)};
}

}  // namespace

bool identityOfName(const std::string& name, FileIdentity& identity) {
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) return false;
  identity = identityOf(status);
  return true;
}

FileIdentity identityOfDescriptor(int descriptor) {
  struct stat status {};
  // A failed fstat gives a default identity, whose regular flag is false, so it matches no file.
  if (::fstat(descriptor, &status) != 0) return {};
  return identityOf(status);
}

OutputBuffer::OutputBuffer(size_t capacity)
    : bytes_(std::make_unique_for_overwrite<char[]>(capacity)), capacity_(capacity) {}

void OutputBuffer::grow(size_t n) {
  size_t capacity = capacity_ * 2;
  // Doubling is kept unless the doubled room is still short of n; then the capacity is exactly
  // size_ + n. Example: capacity 10, size 8, n 30 doubles to 20, leaving 12 free, fewer than 30,
  // so the capacity becomes 38.
  if (capacity - size_ < n) capacity = size_ + n;
  auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
  capacity_ = capacity;
}

void OutputBuffer::append(std::string_view text) {
  if (!text.empty()) std::memcpy(extend(text.size()), text.data(), text.size());
}

int FileWriter::open(const std::string& name) {
  descriptor_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor_ < 0) return errno;
  // The identity is taken from the open descriptor, so it describes the file that was created or
  // truncated.
  identity_ = identityOfDescriptor(descriptor_);
  return 0;
}

FileWriter::~FileWriter() { close(); }

int FileWriter::write(std::string_view text) {
  buffer_.append(text);
  // Smaller writes stay in the buffer until the total reaches BUFFER_SIZE.
  return buffer_.size() >= BUFFER_SIZE ? flush() : 0;
}

int FileWriter::flush() {
  size_t done = 0;
  int failure = 0;
  while (done < buffer_.size()) {
    // write may take only part of what is left, so the loop resumes at done until every byte is
    // taken.
    const ssize_t n = ::write(descriptor_, buffer_.data() + done, buffer_.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;  // what was written must reach the file even when interrupted
    } else {
      // A write that returns 0 sets no errno, so ENOSPC is reported in its place.
      failure = n < 0 ? errno : ENOSPC;
      break;
    }
  }
  // What could not be written is dropped: keeping it would report the same
  // failure at every later record.
  buffer_.clear();
  return failure;
}

int FileWriter::close() {
  if (descriptor_ < 0) return 0;
  int failure = flush();
  // An EINTR from close is not reported. The descriptor is reset in every case, so a second
  // close(), including the destructor's, returns 0.
  if (::close(descriptor_) != 0 && failure == 0 && errno != EINTR) failure = errno;
  descriptor_ = -1;
  return failure;
}

int FileReader::open(const std::string& name) {
  descriptor_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor_ < 0) return errno;
  identity_ = identityOfDescriptor(descriptor_);
  struct stat status {};
  // Opening a directory read-only succeeds, so directories are turned away here with EISDIR.
  if (::fstat(descriptor_, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(descriptor_);
    descriptor_ = -1;
    return EISDIR;
  }
  return 0;
}

FileReader::~FileReader() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

int FileReader::fill() {
  // Consumed bytes are dropped before each read, so the buffer holds only unread text and does not
  // grow with the file.
  if (next_ > 0) {
    buffer_.erase(0, next_);
    next_ = 0;
  }
  char chunk[64 * 1024];
  const ssize_t n = ::read(descriptor_, chunk, sizeof chunk);
  if (n < 0) return errno;
  // A read of zero bytes marks the end, and appending nothing leaves the buffer as it was.
  if (n == 0) atEnd_ = true;
  buffer_.append(chunk, static_cast<size_t>(n));
  return 0;
}

int FileReader::readLine(std::string& line, bool& got) {
  got = false;
  for (;;) {
    const size_t end = buffer_.find('\n', next_);
    if (end != std::string::npos) {
      line.assign(buffer_, next_, end - next_);
      next_ = end + 1;
      break;
    }
    if (atEnd_) {
      // At the end with nothing left unread, got stays false.
      if (next_ >= buffer_.size()) return 0;  // the end of the file
      // A last line without a line end is still returned.
      line.assign(buffer_, next_);
      next_ = buffer_.size();
      break;
    }
    // This check runs before each fill, so a line is refused only once more than MAX_LINE_BYTES
    // are unread with no line end. One more chunk can still push the buffer to about twice the
    // limit.
    if (buffer_.size() - next_ > MAX_LINE_BYTES) return LINE_TOO_LONG;
    if (const int failure = fill()) return failure;
  }
  // A byte-order mark some editors put at the start of a UTF-8 text file is
  // no part of the first line.
  static constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
  // lines_ is 0 only for the first line, so a mark later in the file is kept.
  if (lines_ == 0 && line.starts_with(BYTE_ORDER_MARK)) line.erase(0, BYTE_ORDER_MARK.size());
  ++lines_;
  got = true;
  return 0;
}

}  // namespace records
