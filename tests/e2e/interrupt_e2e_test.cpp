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
#include "running_program.h"

namespace {

using lenstest::readFile;
using lenstest::RunningProgram;
using lenstest::TempFolder;

// The flat-inner-face design; its table is the fixture first_design.out.
const std::string FIRST_DESIGN = "1\n2.56\n10 10\n1\n1\n1\nn\n";
// The plot menu that follows a complete design.
const std::string PLOT_MENU = "      3)Picture ";

std::string designTable() {
  return readFile(std::string(LENS_FIXTURES) + "/e2e/first_design.out");
}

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
    const auto run = program.wait();
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(readFile(folder.name("lens.out")), designTable()) << c.name;
    EXPECT_EQ(run.errors, std::string("lensdesign: stopped by ") + c.name +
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
  const auto run = program.wait();
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(readFile(folder.name("lens.out")), designTable());
  const std::string& errors = run.errors;
  EXPECT_NE(errors.find("cannot write the console output: Broken pipe (channel 6)"),
            std::string::npos)
      << errors;
}

}  // namespace
