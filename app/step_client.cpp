#include "app/step_client.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace app {
namespace {

#ifdef LENS_HAVE_STEP
constexpr bool BUILT_WITH_STEP = true;
#else
constexpr bool BUILT_WITH_STEP = false;
#endif

// The helper beside the running program.
std::string helperPath() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "lensdesign-step";
  return (self.parent_path() / "lensdesign-step").string();
}

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

std::string readAll(int fd) {
  std::string bytes;
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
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
  static void close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  ~Pipe() {
    close(read);
    close(write);
  }
};

}  // namespace

bool stepAvailable() { return BUILT_WITH_STEP && ::access(helperPath().c_str(), X_OK) == 0; }

std::string stepUnavailableReason() {
  if (BUILT_WITH_STEP) return "this build's STEP helper '" + helperPath() + "' is missing";
  return "this build cannot write STEP files: it was built without OpenCASCADE "
         "(Debian package libocct-data-exchange-dev; then build again)";
}

// The helper reads its whole input before it writes: the input is written
// first, then its output and error read to their ends.
StepBytes stepThroughHelper(const lens::SolidRequest& request) {
  Pipe input, output, errors;
  if (!input.open() || !output.open() || !errors.open()) return {"", "no pipe to the STEP helper"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input.read, 0);
  posix_spawn_file_actions_adddup2(&actions, output.write, 1);
  posix_spawn_file_actions_adddup2(&actions, errors.write, 2);
  const std::string path = helperPath();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {"", "cannot start the STEP helper '" + path + "': " + std::strerror(spawned)};
  Pipe::close(input.read);
  Pipe::close(output.write);
  Pipe::close(errors.write);

  // A helper that ends early must not stop this program with SIGPIPE.
  sigset_t pipeSignal, before;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  writeAll(input.write, lens::solidRequestText(request));
  Pipe::close(input.write);
  StepBytes result{readAll(output.read), ""};
  const std::string message = readAll(errors.read);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  timespec none{};
  while (sigtimedwait(&pipeSignal, nullptr, &none) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    result.bytes.clear();
    result.problem = message.empty() ? "the STEP helper failed" : message.substr(0, message.find('\n'));
  }
  return result;
}

}  // namespace app
