#include "app/helper_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace app {
namespace {

void closeEnd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

struct Pipe {
  int read = -1, write = -1;
  bool open() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    read = ends[0];
    write = ends[1];
    return true;
  }
  ~Pipe() {
    closeEnd(read);
    closeEnd(write);
  }
};

// One read of up to a buffer's worth; 0 at the end or on an error.
std::size_t readSome(int fd, std::string& into) {
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return 0;
    into.append(buffer.data(), static_cast<std::size_t>(got));
    return static_cast<std::size_t>(got);
  }
}

sigset_t pipeSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

}  // namespace

std::string helperBeside(const std::string& name) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return name;
  return (self.parent_path() / name).string();
}

HelperProcess::HelperProcess(const std::string& path) {
  const sigset_t signal = pipeSignal();
  pthread_sigmask(SIG_BLOCK, &signal, &maskBefore_);
  Pipe input, output, errors;
  if (!input.open() || !output.open() || !errors.open()) {
    problem_ = std::string("no pipe to '") + path + "': " + std::strerror(errno);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input.read, 0);
  posix_spawn_file_actions_adddup2(&actions, output.write, 1);
  posix_spawn_file_actions_adddup2(&actions, errors.write, 2);
  // The helper starts with SIGPIPE as this program had it before, not held.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigmask(&attributes, &maskBefore_);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    problem_ = "cannot start '" + path + "': " + std::strerror(spawned);
    return;
  }
  child_ = child;
  std::swap(input_, input.write);
  std::swap(output_, output.read);
  std::swap(errors_, errors.read);
}

HelperProcess::~HelperProcess() {
  closeEnd(input_);
  closeEnd(output_);
  closeEnd(errors_);
  reap();
  // A write to the ended helper left SIGPIPE pending on this thread: drop it.
  const sigset_t signal = pipeSignal();
  timespec none{};
  while (sigtimedwait(&signal, nullptr, &none) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &maskBefore_, nullptr);
}

bool HelperProcess::send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = input_ < 0 ? -1 : ::write(input_, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

void HelperProcess::closeInput() { closeEnd(input_); }

bool HelperProcess::readLine(std::string& line) {
  for (std::size_t scanned = 0;;) {
    const auto end = buffered_.find('\n', scanned);
    if (end != std::string::npos) {
      line.assign(buffered_, 0, end);
      buffered_.erase(0, end + 1);
      return true;
    }
    scanned = buffered_.size();
    if (output_ < 0 || readSome(output_, buffered_) == 0) return false;
  }
}

std::string HelperProcess::readRest() {
  while (output_ >= 0 && readSome(output_, buffered_) > 0) {
  }
  return std::move(buffered_);
}

// The error output is read after the output has ended: the helpers write at
// most a line there, far below what a pipe holds.
HelperProcess::Ending HelperProcess::finish() {
  closeEnd(input_);
  std::string message;
  while (errors_ >= 0 && readSome(errors_, message) > 0) {
  }
  closeEnd(errors_);
  closeEnd(output_);
  reap();
  Ending ending;
  ending.exitedWithZero = WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
  std::istringstream lines(message);
  for (std::string line; ending.errorLine.empty() && std::getline(lines, line);) ending.errorLine = line;
  ending.how = WIFSIGNALED(status_) ? "was stopped by signal " + std::to_string(WTERMSIG(status_))
                                     : "failed with status " + std::to_string(WEXITSTATUS(status_));
  return ending;
}

void HelperProcess::reap() {
  if (child_ <= 0) return;
  while (::waitpid(child_, &status_, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
}

}  // namespace app
