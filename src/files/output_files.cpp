#include "files/output_files.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>

#include "files/messages.h"
#include "files/stop_signals.h"

namespace files {
namespace {

namespace fs = std::filesystem;

StopRun failure(const std::string& path, int errorNumber) {
  const std::string file = path == "-" ? std::string("the standard output") : text::quoted(path);
  return StopRun(EXIT_IO_ERROR, "cannot write " + file + ": " + systemReason(errorNumber));
}

[[noreturn]] void throwStop(int signal) { throw StopRun(exitStatusAfterSignal(signal), stoppedWithoutChange(signal)); }

// The file a name leads to: symbolic links followed (also one that leads
// nowhere yet), "." and ".." resolved, made absolute.
fs::path fileNamedBy(const std::string& name) {
  std::error_code error;
  fs::path path = fs::absolute(name, error);
  for (int links = 0; links < 40 && fs::is_symlink(fs::symlink_status(path, error)); ++links) {
    const fs::path target = fs::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  const fs::path resolved = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : resolved;
}

// A symbolic link the kernel's protection of sticky folders would not follow:
// in a sticky, world-writable folder, a link that neither the user nor the
// folder's owner owns may have been planted there to redirect a write.
bool plantedLink(const fs::path& link) {
  struct stat linkStatus {}, folderStatus {};
  if (::lstat(link.c_str(), &linkStatus) != 0 || !S_ISLNK(linkStatus.st_mode)) return false;
  const fs::path folder = link.parent_path().empty() ? fs::path(".") : link.parent_path();
  if (::stat(folder.c_str(), &folderStatus) != 0) return false;
  const bool stickyAndOpen = (folderStatus.st_mode & S_ISVTX) && (folderStatus.st_mode & S_IWOTH);
  return stickyAndOpen && linkStatus.st_uid != ::geteuid() && linkStatus.st_uid != folderStatus.st_uid;
}

// Refuses a name that leads through a planted link, as the kernel would.
void refusePlantedLinks(const std::string& name) {
  std::error_code error;
  fs::path path = fs::absolute(name, error);
  for (int links = 0; links < 40 && fs::is_symlink(fs::symlink_status(path, error)); ++links) {
    if (plantedLink(path)) {
      throw StopRun(EXIT_IO_ERROR, "cannot write " + text::quoted(name) + ": " + text::quoted(path.string()) +
                                       " is a symbolic link in a sticky folder open to everyone, owned by "
                                       "neither you nor the folder's owner; it is not followed");
    }
    const fs::path target = fs::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
}

// The folder a new file beside `target` goes in must exist and take files.
void requireWritableFolder(const std::string& name, const fs::path& target) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) throw failure(name, errno);
  if (!S_ISDIR(status.st_mode)) throw failure(name, ENOTDIR);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) throw failure(name, errno);
}

}  // namespace

// Named, not anonymous: OutputFiles::Output holds them.
namespace writing {

// A stream buffer on a file descriptor: 64 KiB at a time, each write
// checked, interrupts seen at every write, the size capped.
class DescriptorBuffer : public std::streambuf {
 public:
  DescriptorBuffer(int descriptor, std::string name, const bool& finishOnStop)
      : descriptor_(descriptor), name_(std::move(name)), finishOnStop_(finishOnStop) {
    setp(buffer_, buffer_ + sizeof buffer_);
  }

 protected:
  int_type overflow(int_type c) override {
    writeOut();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* bytes, std::streamsize n) override {
    std::streamsize done = 0;
    while (done < n) {
      if (pptr() == epptr()) writeOut();
      const std::streamsize room = std::min<std::streamsize>(epptr() - pptr(), n - done);
      std::memcpy(pptr(), bytes + done, static_cast<size_t>(room));
      pbump(static_cast<int>(room));
      done += room;
    }
    return n;
  }
  int sync() override {
    writeOut();
    return 0;
  }

 private:
  void writeOut() {
    if (!finishOnStop_ && pendingStopSignal() != 0) throwStop(pendingStopSignal());
    const char* at = pbase();
    const char* const end = pptr();
    written_ += static_cast<std::uint64_t>(end - at);
    if (written_ > MAX_OUTPUT_BYTES) throw failure(name_, EFBIG);
    while (at < end) {
      const ssize_t n = ::write(descriptor_, at, static_cast<size_t>(end - at));
      if (n > 0) {
        at += n;
      } else if (n < 0 && errno == EINTR) {
        if (!finishOnStop_ && pendingStopSignal() != 0) throwStop(pendingStopSignal());
      } else {
        throw failure(name_, n < 0 ? errno : ENOSPC);
      }
    }
    setp(buffer_, buffer_ + sizeof buffer_);
  }

  int descriptor_;
  std::string name_;
  const bool& finishOnStop_;
  std::uint64_t written_ = 0;
  char buffer_[64 * 1024];
};

// Where a file's bytes go: beside it and renamed, straight in, or to standard output.
enum class Way { Input, Replace, Direct, StandardOutput };

}  // namespace writing

using writing::DescriptorBuffer;
using writing::Way;

namespace {

mode_t modeOfNewFiles() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Interrupts held back while the outputs are renamed, so that a commit is
// all or nothing for them.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
    sigprocmask(SIG_BLOCK, &stops, &before_);
  }
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_;
};

}  // namespace

struct OutputFiles::Output {
  std::string role;
  std::string path;    // as named
  fs::path target;     // the file it leads to
  Way way = Way::Replace;
  bool exists = false;  // with device and inode below
  dev_t device = 0;
  ino_t inode = 0;
  bool regular = false;
  mode_t mode = 0;
  std::string temporary;  // Way::Replace, once it has a name
  bool anonymous = false;  // Way::Replace written to an unnamed file until commit
  int descriptor = -1;
  std::unique_ptr<DescriptorBuffer> buffer;
  std::unique_ptr<std::ostream> stream;
  bool written = false;

  bool sameFileAs(const Output& other) const {
    if (way == Way::StandardOutput || other.way == Way::StandardOutput) return way == other.way;
    if (exists && other.exists) return regular && other.regular && device == other.device && inode == other.inode;
    return target == other.target;
  }
};

std::string sizeText(std::uint64_t bytes) {
  char text[64];
  if (bytes >= (std::uint64_t{1} << 30)) {
    std::snprintf(text, sizeof text, "%.2f GiB", static_cast<double>(bytes) / (1 << 30));
  } else if (bytes >= (std::uint64_t{1} << 20)) {
    std::snprintf(text, sizeof text, "%.2f MiB", static_cast<double>(bytes) / (1 << 20));
  } else {
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  }
  return text;
}

std::string stoppedWithoutChange(int signal) {
  return std::string("stopped by ") + signalName(signal) + "; no file was changed";
}

OutputFiles::OutputFiles(std::ostream& console, std::ostream& errors) : console_(console), errors_(errors) {
  installStopSignals();
  // Standard output, when it is a regular file, is a file no output may be.
  struct stat status {};
  if (::fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode)) {
    auto out = std::make_unique<Output>();
    out->role = "the standard output";
    out->way = Way::Input;
    out->exists = out->regular = true;
    out->device = status.st_dev;
    out->inode = status.st_ino;
    outputs_.push_back(std::move(out));
  }
}

OutputFiles::~OutputFiles() {
  for (auto& output : outputs_) discard(*output);
}

void OutputFiles::discard(Output& output) {
  output.stream.reset();
  output.buffer.reset();
  if (output.descriptor >= 0 && output.way != Way::StandardOutput) ::close(output.descriptor);
  output.descriptor = -1;
  if (!output.temporary.empty()) {
    ::unlink(output.temporary.c_str());
    forgetOnAbort(output.temporary);
    output.temporary.clear();
  }
  output.anonymous = false;
  output.written = false;
}

void OutputFiles::refuseConflicts(const Output& claim) const {
  for (const auto& other : outputs_) {
    // A file may be read twice; it may not be read and written, nor written twice.
    if (claim.way == Way::Input && other->way == Way::Input) continue;
    if (!claim.sameFileAs(*other)) continue;
    throw OutputRefusal(text::quoted(claim.path) + " is " + other->role + " and " + claim.role +
                        "; one file takes one role");
  }
}

void OutputFiles::claimInput(const std::string& role, const std::string& path) {
  auto input = std::make_unique<Output>();
  input->role = role;
  input->path = path;
  input->way = Way::Input;
  input->target = fileNamedBy(path);
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    input->exists = true;
    input->regular = S_ISREG(status.st_mode);
    input->device = status.st_dev;
    input->inode = status.st_ino;
  }
  refuseConflicts(*input);
  outputs_.push_back(std::move(input));
}

void OutputFiles::claim(const std::string& role, const std::string& path, Content content) {
  if (path.empty()) return;
  auto output = std::make_unique<Output>();
  output->role = role;
  output->path = path;
  if (path == "-") {
    if (content == Content::Binary) {
      throw OutputRefusal(role + " cannot go to standard output, which carries text only; a file name is expected");
    }
    output->way = Way::StandardOutput;
    refuseConflicts(*output);
    toStandardOutput_ = true;
    outputs_.push_back(std::move(output));
    return;
  }
  refusePlantedLinks(path);
  output->target = fileNamedBy(path);
  struct stat status {};
  // What the name leads to as the system sees it: /dev/stdout may be a pipe.
  if (::stat(path.c_str(), &status) == 0) {
    output->exists = true;
    output->regular = S_ISREG(status.st_mode);
    output->device = status.st_dev;
    output->inode = status.st_ino;
    if (S_ISDIR(status.st_mode)) {
      refuseConflicts(*output);
      throw failure(path, EISDIR);
    }
    if (!output->regular) {
      output->way = Way::Direct;
      output->target = path;  // opened by its own name: a link in /proc leads nowhere else
    }
  }
  refuseConflicts(*output);
  if (output->way == Way::Replace) {
    output->mode = output->exists ? (status.st_mode & 07777) : modeOfNewFiles();
    // No file yet: it is made when writing starts, so a run killed before
    // leaves nothing; the folder is checked now, before any work.
    requireWritableFolder(path, output->target);
  }
  outputs_.push_back(std::move(output));
}

namespace {

// A hidden name beside the target, short enough for any file name.
std::string hiddenNameBeside(const fs::path& target, const std::string& suffix) {
  return (target.parent_path() / ("." + target.filename().string().substr(0, 200) + "." + suffix)).string();
}

// An unnamed file in the target's folder, or -1 where the file system has none.
int unnamedFileBeside(const fs::path& target, mode_t mode) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

// Gives an unnamed file a hidden name beside the target; an empty string on failure (errno set).
std::string nameUnnamedFile(int descriptor, const fs::path& target) {
  const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        hiddenNameBeside(target, std::to_string(::getpid()) + "-" + std::to_string(attempt));
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
    if (errno == EEXIST) continue;
    if (::linkat(descriptor, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return name;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

}  // namespace

// Makes the file an output is written to, when its writing starts: an
// unnamed one where the system allows (nothing to leave behind, even after
// SIGKILL), a hidden named one otherwise.
void OutputFiles::makeTemporary(Output& output, bool named) {
  if (!named) {
    output.descriptor = unnamedFileBeside(output.target, output.mode);
    if (output.descriptor >= 0) {
      output.anonymous = true;
      ::fchmod(output.descriptor, output.mode);
      return;
    }
  }
  std::string temporary = hiddenNameBeside(output.target, "XXXXXX");
  const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) throw failure(output.path, errno);
  output.descriptor = descriptor;
  output.temporary = temporary;
  removeOnAbort(temporary);
  ::fchmod(descriptor, output.mode);
}

// Opens a device or a pipe; a FIFO waits for its reader, and an interrupt
// while it waits is that stop.
static int openDirect(const fs::path& target, const std::string& name) {
  for (;;) {
    const int descriptor = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_TRUNC);
    if (descriptor >= 0) return descriptor;
    if (errno != EINTR) throw failure(name, errno);
    if (pendingStopSignal() != 0) throwStop(pendingStopSignal());
  }
}

bool OutputFiles::claimed(const std::string& role) const {
  for (const auto& output : outputs_) {
    if (output->role == role && output->way != Way::Input) return true;
  }
  return false;
}

std::ostream& OutputFiles::summary() { return toStandardOutput_ ? errors_ : console_; }

int OutputFiles::stopSignal() const { return pendingStopSignal(); }

void OutputFiles::throwIfStopped() const {
  if (!finishOnStop_ && pendingStopSignal() != 0) throwStop(pendingStopSignal());
}

OutputFiles::Output& OutputFiles::outputFor(const std::string& role) {
  for (auto& output : outputs_) {
    if (output->role == role && output->way != Way::Input) return *output;
  }
  throw std::logic_error("no output claimed as " + role);
}

OutputFiles::Output& OutputFiles::openOutput(const std::string& role) {
  Output& output = outputFor(role);
  if (output.stream) return output;
  throwIfStopped();
  if (output.way == Way::StandardOutput) {
    console_.flush();
    output.descriptor = STDOUT_FILENO;
  } else if (output.way == Way::Direct) {
    output.descriptor = openDirect(output.target, output.path);
  } else {
    makeTemporary(output, false);
  }
  const std::string shownName = output.way == Way::StandardOutput ? "-" : output.path;
  output.buffer = std::make_unique<DescriptorBuffer>(output.descriptor, shownName, finishOnStop_);
  output.stream = std::make_unique<std::ostream>(output.buffer.get());
  output.stream->exceptions(std::ios::badbit);
  return output;
}

std::ostream& OutputFiles::stream(const std::string& role) { return *openOutput(role).stream; }

void OutputFiles::write(const std::string& role, const std::function<void(std::ostream&)>& render) {
  Output& output = openOutput(role);
  try {
    render(*output.stream);
    finishWriting(output);
  } catch (...) {
    discard(output);
    throw;
  }
}

void OutputFiles::writeAtPath(const std::string& role,
                              const std::function<std::string(const std::string& path)>& writeFile) {
  Output& output = outputFor(role);
  if (output.way == Way::StandardOutput) throw std::logic_error(role + " is written by name, never to standard output");
  throwIfStopped();
  if (output.way == Way::Replace) {
    makeTemporary(output, true);  // the library opens it by name
    ::close(output.descriptor);
    output.descriptor = -1;
  }
  const std::string path = output.way == Way::Replace ? output.temporary : output.target.string();
  try {
    const std::string problem = writeFile(path);
    throwIfStopped();
    if (!problem.empty()) throw StopRun(EXIT_IO_ERROR, "cannot write " + text::quoted(output.path) + ": " + problem);
    if (output.way == Way::Replace) ::chmod(path.c_str(), output.mode);  // it may have been made anew
    output.written = true;
  } catch (...) {
    discard(output);
    throw;
  }
}

// Writes out what the stream holds and makes it durable before any rename.
void OutputFiles::finishWriting(Output& output) {
  output.stream->flush();
  if (output.way == Way::Replace) {
    if (::fsync(output.descriptor) != 0 && errno != EINVAL) throw failure(output.path, errno);
  }
  // An unnamed file stays open: commit() names it through its descriptor.
  if (output.way != Way::StandardOutput && !output.anonymous) {
    const int closed = ::close(output.descriptor);
    output.descriptor = -1;
    if (closed != 0 && errno != EINTR) throw failure(output.path, errno);
    output.descriptor = -1;
  }
  if (output.way == Way::StandardOutput) output.descriptor = -1;
  output.stream.reset();
  output.buffer.reset();
  output.written = true;
}

std::vector<std::string> OutputFiles::commit() {
  for (auto& output : outputs_) {
    if (output->stream) {
      try {
        finishWriting(*output);
      } catch (...) {
        discard(*output);
        throw;
      }
    }
  }
  throwIfStopped();
  std::ostream& summaryStream = summary();
  errno = 0;
  summaryStream.flush();
  if (!summaryStream) {
    throw StopRun(EXIT_IO_ERROR, std::string("cannot write the ") + (toStandardOutput_ ? "error output" : "standard output") +
                         (errno ? ": " + systemReason(errno) : std::string()) + "; no file was changed");
  }
  std::vector<std::string> names;
  const HeldSignals held;
  for (auto& output : outputs_) {
    if (output->way == Way::Input || !output->written) continue;
    if (output->way == Way::Replace) {
      if (const int problem = putInPlace(*output)) {
        discard(*output);
        throw renamesStopped(output->path, problem, names);
      }
    }
    output->written = false;
    names.push_back(output->path);
  }
  return names;
}

// Names an unnamed file, then renames the file over the target; 0 or the error number.
int OutputFiles::putInPlace(Output& output) {
  if (output.anonymous) {
    output.temporary = nameUnnamedFile(output.descriptor, output.target);
    if (output.temporary.empty()) return errno;
    ::close(output.descriptor);
    output.descriptor = -1;
    output.anonymous = false;
  }
  if (::rename(output.temporary.c_str(), output.target.c_str()) != 0) return errno;
  forgetOnAbort(output.temporary);
  output.temporary.clear();
  return 0;
}

// A failure after some outputs were renamed into place: the message says which.
StopRun OutputFiles::renamesStopped(const std::string& path, int errorNumber, const std::vector<std::string>& renamed) {
  if (renamed.empty()) return failure(path, errorNumber);
  std::string list;
  for (const std::string& name : renamed) list += (list.empty() ? "" : ", ") + text::quoted(name);
  return StopRun(EXIT_IO_ERROR, "cannot write " + text::quoted(path) + ": " + systemReason(errorNumber) +
                                    "; already written: " + list);
}

}  // namespace files
