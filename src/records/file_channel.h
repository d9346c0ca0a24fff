// A file behind a channel, on the system's file descriptors: the channel layer
// needs the system's reason when a write fails, the identity of the file
// (device and inode) to keep one file in one role, and a read that an
// interrupt can end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace records {

// Device and inode of an open regular file; other files (devices, pipes) have
// no identity here, since /dev/null may well take two roles.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool regular = false;
  bool sameFileAs(const FileIdentity& other) const {
    return regular && other.regular && device == other.device && inode == other.inode;
  }
};

// The identity of the file a name leads to, if it exists.
bool identityOfName(const std::string& name, FileIdentity& identity);
// The identity of an open descriptor (the console's, when it is a file).
FileIdentity identityOfDescriptor(int descriptor);

// Bytes gathered for a file, records built in place at the end: room is
// handed out uninitialised, since every byte of it is written at once.
class OutputBuffer {
 public:
  explicit OutputBuffer(size_t capacity);
  // n more bytes at the end, for the caller to write.
  char* extend(size_t n) {
    if (n > capacity_ - size_) grow(n);
    char* const room = bytes_.get() + size_;
    size_ += n;
    return room;
  }
  void append(std::string_view text);
  // Drops everything from `size` on (a record that was refused).
  void shrinkTo(size_t size) {
    if (size < size_) size_ = size;
  }
  void clear() { size_ = 0; }
  size_t size() const { return size_; }
  const char* data() const { return bytes_.get(); }

 private:
  void grow(size_t n);
  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Output file: records gather in a buffer that goes to the system when it is
// full, at a flush and at close. Failures return the error number (0 = fine).
class FileWriter {
 public:
  // Creates or truncates the file; returns the error number, 0 when open.
  int open(const std::string& name);
  ~FileWriter();

  int write(std::string_view text);
  // The buffer records may be built in directly; after each record,
  // recordAdded() writes the buffer out when it is full (0 or the error number).
  OutputBuffer& pending() { return buffer_; }
  int recordAdded() { return buffer_.size() >= BUFFER_SIZE ? flush() : 0; }
  int flush();
  // Flushes and closes; the first failure is returned.
  int close();
  const FileIdentity& identity() const { return identity_; }

 private:
  static constexpr size_t BUFFER_SIZE = 64 * 1024;
  int descriptor_ = -1;
  OutputBuffer buffer_{BUFFER_SIZE + 4096};
  FileIdentity identity_;
};

// Input file read line by line, counting lines; a UTF-8 byte-order mark at
// the start of the file is skipped.
class FileReader {
 public:
  int open(const std::string& name);
  ~FileReader();

  // Reads one line without its line end. Returns 0 and sets `got` (false at
  // the end of the file), LINE_TOO_LONG, or the error number. An interrupted
  // read returns EINTR so that the caller can look at the noted signal.
  int readLine(std::string& line, bool& got);

  // The longest line read: a reply is a few words or a file name, and a file
  // with no line end (a device, a binary) must not fill the memory.
  static constexpr size_t MAX_LINE_BYTES = 64 * 1024;
  static constexpr int LINE_TOO_LONG = -1;
  int32_t linesRead() const { return lines_; }
  const FileIdentity& identity() const { return identity_; }

 private:
  int fill();
  int descriptor_ = -1;
  std::string buffer_;
  size_t next_ = 0;
  bool atEnd_ = false;
  int32_t lines_ = 0;
  FileIdentity identity_;
};

}  // namespace records
