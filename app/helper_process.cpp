#include "app/helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "files/stop_signals.h"

extern char** environ;

namespace app {
namespace {

using std::chrono::milliseconds;

// How often a waiting client looks at the stop signal and the clock.
constexpr milliseconds WAKE_UP{100};
// How long a helper has to end after SIGTERM before it is killed.
constexpr milliseconds GRACE{2000};
// The most of a helper's error output kept for its message; the rest is read and dropped.
constexpr std::size_t ERROR_TEXT_LIMIT = 64 * 1024;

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

sigset_t pipeSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

std::string installFolder() {
#ifdef LENS_HELPER_FOLDER
  return LENS_HELPER_FOLDER;
#else
  return "";
#endif
}

bool executable(const std::filesystem::path& path) { return ::access(path.c_str(), X_OK) == 0; }

}  // namespace

HelperLocation findHelperFrom(const std::string& self, const std::string& installFolder, const std::string& name) {
  const std::filesystem::path program(self), installed(installFolder);
  if (program.is_absolute()) return {(program.parent_path() / name).string(), ""};
  if (installed.is_absolute() && executable(installed / name)) return {(installed / name).string(), ""};
  std::string problem = "the program's own path (/proc/self/exe) cannot be read";
  if (installed.is_absolute()) problem += " and " + (installed / name).string() + " is missing";
  return {"", problem};
}

HelperLocation findHelper(const std::string& name) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return findHelperFrom(error ? std::string() : self.string(), installFolder(), name);
}

std::string helperBeside(const std::string& name) { return findHelper(name).path; }

HelperProcess::HelperProcess(const std::string& path, Supervision supervision,
                             const std::vector<std::string>& arguments)
    : supervision_(supervision) {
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
  // The helper starts with SIGPIPE as this program had it before, not held,
  // in a process group of its own.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigmask(&attributes, &maskBefore_);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned =
      path.empty() ? ENOENT : ::posix_spawn(&child, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    problem_ = "cannot start '" + path + "': " + std::strerror(spawned);
    return;
  }
  started_ = true;
  pid_ = child_ = child;
  files::killOnAbort(child);
  deadline_ = std::chrono::steady_clock::now() + supervision_.timeLimit;
  std::swap(input_, input.write);
  std::swap(output_, output.read);
  std::swap(errors_, errors.read);
  // Writes wait in pump(), beside the reads, never in write().
  ::fcntl(input_, F_SETFL, O_NONBLOCK);
}

HelperProcess::~HelperProcess() {
  // A helper that sees the end of its input ends; one that does not is ended.
  closePipes();
  if (child_ > 0 && !reapedWithin(GRACE)) endHelper(cut_);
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
  while (done < bytes.size() && input_ >= 0) {
    const ssize_t wrote = ::write(input_, bytes.data() + done, bytes.size() - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
    } else if (errno == EAGAIN || errno == EINTR) {
      pump();
    } else {
      closeInput();
    }
  }
  return done == bytes.size();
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
    if (output_ < 0) return false;
    pump();
  }
}

std::string HelperProcess::readRest() {
  while (output_ >= 0) pump();
  return std::move(buffered_);
}

HelperProcess::Ending HelperProcess::finish() {
  closeInput();
  while (output_ >= 0 || errors_ >= 0) pump();
  while (child_ > 0 && !reapedWithin(WAKE_UP)) superviseNow();
  reap();
  Ending ending;
  ending.cut = cut_;
  ending.stopSignal = files::pendingStopSignal();
  ending.exitedWithZero = cut_ == Cut::None && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
  std::istringstream lines(errorText_);
  for (std::string line; ending.errorLine.empty() && std::getline(lines, line);) ending.errorLine = line;
  ending.how = WIFSIGNALED(status_) ? "was stopped by signal " + std::to_string(WTERMSIG(status_))
                                     : "failed with status " + std::to_string(WEXITSTATUS(status_));
  return ending;
}

// Waits until a pipe is ready (or a wake-up passes), moves what the helper
// wrote into the buffers and closes the pipes it closed; then supervises.
void HelperProcess::pump() {
  std::array<pollfd, 3> watched{{{output_, POLLIN, 0}, {errors_, POLLIN, 0}, {input_, POLLOUT, 0}}};
  const int ready = ::poll(watched.data(), watched.size(), static_cast<int>(WAKE_UP.count()));
  if (ready > 0) {
    if (watched[0].revents != 0 && readReady(output_, buffered_, supervision_.outputLimit) > 0) {
      endHelper(Cut::OutputLimit);
    }
    // Ending the helper above closed every pipe.
    if (watched[1].revents != 0 && errors_ >= 0) readReady(errors_, errorText_, ERROR_TEXT_LIMIT);
    if ((watched[2].revents & (POLLERR | POLLHUP)) != 0) closeInput();
  }
  superviseNow();
}

// One read from a ready pipe; the end (or an error) closes it. Bytes beyond
// the limit are dropped, and counted in the result.
std::size_t HelperProcess::readReady(int& fd, std::string& into, std::size_t limit) {
  std::array<char, 65536> buffer;
  const ssize_t got = ::read(fd, buffer.data(), buffer.size());
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  if (got <= 0) {
    closeEnd(fd);
    return 0;
  }
  const std::size_t room = limit - std::min(limit, into.size());
  const std::size_t kept = std::min(room, static_cast<std::size_t>(got));
  into.append(buffer.data(), kept);
  return static_cast<std::size_t>(got) - kept;
}

void HelperProcess::superviseNow() {
  if (child_ <= 0 || cut_ != Cut::None) return;
  if (supervision_.endOnStopSignal && files::pendingStopSignal() != 0) {
    endHelper(Cut::StopSignal);
  } else if (supervision_.timeLimit > milliseconds::zero() && std::chrono::steady_clock::now() >= deadline_) {
    endHelper(Cut::TimeLimit);
  }
}

// Asks the helper's group to end, kills it after the grace period, reaps it
// and closes the pipes: nothing more comes from it.
void HelperProcess::endHelper(Cut cut) {
  cut_ = cut;
  closePipes();
  if (child_ <= 0) return;
  ::kill(-child_, SIGTERM);
  if (!reapedWithin(GRACE)) {
    ::kill(-child_, SIGKILL);
    reap();
  }
  // What the group started and left behind goes too.
  ::kill(-pid_, SIGKILL);
}

bool HelperProcess::reapedWithin(milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const pid_t done = ::waitpid(child_, &status_, WNOHANG);
    if (done == child_ || (done < 0 && errno != EINTR)) {
      child_ = -1;
      files::forgetKillOnAbort(pid_);
      return true;
    }
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(milliseconds(10));
  }
}

void HelperProcess::reap() {
  if (child_ <= 0) return;
  while (::waitpid(child_, &status_, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
  files::forgetKillOnAbort(pid_);
}

void HelperProcess::closePipes() {
  closeEnd(input_);
  closeEnd(output_);
  closeEnd(errors_);
}

}  // namespace app
