// Interrupts and a closed console: the output file keeps the whole design
// table written before, and the exit status tells what ended the run.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "run_program.h"

namespace {

using lenstest::readFile;
using lenstest::TempFolder;

// The flat-inner-face design; its table is the fixture first_design.out.
const std::string FIRST_DESIGN = "1\n2.56\n10 10\n1\n1\n1\nn\n";
// The plot menu that follows a complete design.
const std::string PLOT_MENU = "      3)Picture ";

std::string designTable() {
  return readFile(std::string(LENS_FIXTURES) + "/e2e/first_design.out");
}

// The program running in a folder, its console on pipes held by the test.
class RunningProgram {
 public:
  explicit RunningProgram(const TempFolder& folder) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      const int errors = ::open(folder.name("errors.txt").c_str(), O_WRONLY | O_CREAT, 0644);
      ::dup2(errors, 2);
      ::close(in[1]);
      ::close(out[0]);
      if (::chdir(folder.path().c_str()) != 0) ::_exit(99);
      ::execl(LENS_PROGRAM, LENS_PROGRAM, static_cast<char*>(nullptr));
      ::_exit(98);
    }
    ::close(in[0]);
    ::close(out[1]);
    toProgram_ = in[1];
    fromProgram_ = out[0];
  }
  ~RunningProgram() {
    if (toProgram_ >= 0) ::close(toProgram_);
    if (fromProgram_ >= 0) ::close(fromProgram_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void type(const std::string& text) {
    ASSERT_EQ(::write(toProgram_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Reads the console until it has shown `text` (or 20 seconds pass).
  bool waitFor(const std::string& text) {
    for (int tries = 0; tries < 200 && console_.find(text) == std::string::npos; ++tries) {
      pollfd ready{fromProgram_, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fromProgram_, buffer, sizeof buffer);
      if (n <= 0) break;
      console_.append(buffer, static_cast<size_t>(n));
    }
    return console_.find(text) != std::string::npos;
  }
  void closeConsoleOutput() {
    ::close(fromProgram_);
    fromProgram_ = -1;
  }
  void signal(int number) { ::kill(pid_, number); }
  // The exit status, or -1 when the program did not exit by itself.
  int status() {
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
    pid_ = -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

 private:
  pid_t pid_ = -1;
  int toProgram_ = -1;
  int fromProgram_ = -1;
  std::string console_;
};

TEST(Interrupts, EachSignalAtAPromptAfterADesignKeepsTheWholeTable) {
  struct Case {
    int signal;
    int status;
    const char* name;
  };
  const Case cases[] = {{SIGINT, 130, "SIGINT"}, {SIGTERM, 143, "SIGTERM"}, {SIGHUP, 129, "SIGHUP"}};
  for (const auto& c : cases) {
    TempFolder folder;
    RunningProgram program(folder);
    program.type("0\nlens.out\n" + FIRST_DESIGN);
    ASSERT_TRUE(program.waitFor(PLOT_MENU)) << c.name;
    program.signal(c.signal);
    EXPECT_EQ(program.status(), c.status) << c.name;
    EXPECT_EQ(readFile(folder.name("lens.out")), designTable()) << c.name;
    const std::string errors = readFile(folder.name("errors.txt"));
    EXPECT_EQ(errors, std::string("lensdesign: stopped by ") + c.name +
                          "; every file keeps what was written before\n");
  }
}

TEST(Interrupts, SigtermWhileAReplyFileIsBeingReadKeepsTheWholeTable) {
  // The reply file is a pipe: the run waits in the middle of the reply file
  // for the rest of it, and the signal comes then.
  TempFolder folder;
  ASSERT_EQ(::mkfifo(folder.name("replies.txt").c_str(), 0644), 0);
  RunningProgram program(folder);
  program.type("1\nreplies.txt\n");
  const int replies = ::open(folder.name("replies.txt").c_str(), O_WRONLY);
  ASSERT_GE(replies, 0);
  const std::string firstPart = "lens.out\n" + FIRST_DESIGN;
  ASSERT_EQ(::write(replies, firstPart.data(), firstPart.size()),
            static_cast<ssize_t>(firstPart.size()));
  ASSERT_TRUE(program.waitFor(PLOT_MENU));
  program.signal(SIGTERM);
  EXPECT_EQ(program.status(), 143);
  ::close(replies);
  EXPECT_EQ(readFile(folder.name("lens.out")), designTable());
}

TEST(Interrupts, AClosedConsoleOutputIsTheInputOutputErrorAndKeepsTheWholeTable) {
  TempFolder folder;
  RunningProgram program(folder);
  program.type("0\nlens.out\n" + FIRST_DESIGN);
  ASSERT_TRUE(program.waitFor(PLOT_MENU));
  program.closeConsoleOutput();
  program.type("0\n");  // the next question goes to a console nobody reads
  EXPECT_EQ(program.status(), 2);
  EXPECT_EQ(readFile(folder.name("lens.out")), designTable());
  const std::string errors = readFile(folder.name("errors.txt"));
  EXPECT_NE(errors.find("cannot write the console output: Broken pipe (channel 6)"),
            std::string::npos)
      << errors;
}

}  // namespace
