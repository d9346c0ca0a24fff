// Helper programs under supervision: stand-in helpers (small shell scripts)
// that hang, ignore SIGTERM, flood a pipe or write too much, and where a
// helper is looked for.
#include "app/helper_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "files/stop_signals.h"
#include "process_gone.h"
#include "temp_folder.h"

namespace {

using app::HelperProcess;
using app::Supervision;
using lenstest::processGone;
using lenstest::readFile;
using lenstest::TempFolder;
using namespace std::chrono_literals;

// A generous limit for helpers that should finish: a helper that would block
// forever ends there and the test fails with the cut, instead of hanging.
constexpr auto PATIENCE = 60s;

// An executable script in the folder; "PID" in the body becomes the path of
// the file it writes its process id to.
std::string script(const TempFolder& folder, const std::string& name, std::string body) {
  for (auto at = body.find("PID"); at != std::string::npos; at = body.find("PID", at)) {
    body.replace(at, 3, folder.name("helper.pid"));
  }
  const std::string path = folder.file(name, "#!/bin/sh\n" + body + "\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

TEST(FindHelper, OnlyAnAbsolutePathOrNothing) {
  TempFolder installed;
  script(installed, "lensdesign-step", "exit 0");
  const std::string folder = installed.path().string();
  struct Case {
    const char* what;
    std::string self, installFolder, path;
  };
  const Case cases[] = {
      {"beside the program", "/opt/lens/bin/lensdesign", folder, "/opt/lens/bin/lensdesign-step"},
      {"own path unread: the install folder", "", folder, folder + "/lensdesign-step"},
      {"own path unread, not installed", "", "/nonexistent", ""},
      {"own path relative, not installed", "lensdesign", "/nonexistent", ""},
      {"own path unread, no install folder", "", "", ""},
      {"own path unread, a relative install folder", "", "bin", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = app::findHelperFrom(c.self, c.installFolder, "lensdesign-step");
    EXPECT_EQ(found.path, c.path);
    EXPECT_EQ(found.problem.empty(), !c.path.empty()) << found.problem;
    if (found.path.empty()) {
      EXPECT_NE(found.problem.find("/proc/self/exe"), std::string::npos) << found.problem;
    }
  }
}

TEST(HelperProcess, ReadsOutputAndErrorTogetherWhateverTheHelperFillsFirst) {
  // Each helper fills its error pipe (1 MiB, far beyond what a pipe holds)
  // before it reads its input or writes its output.
  struct Case {
    const char* what;
    std::string body;
    std::string input;
  };
  const std::string flood = "head -c 1048576 /dev/zero >&2\n";
  const Case cases[] = {
      {"before its output", flood + "echo done", ""},
      {"before it reads a long input", flood + "wc -c", std::string(1 << 20, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    HelperProcess helper(script(folder, "flood", c.body), {PATIENCE, false});
    ASSERT_TRUE(helper.started()) << helper.problem();
    EXPECT_TRUE(helper.send(c.input));
    helper.closeInput();
    const std::string output = helper.readRest();
    const auto ending = helper.finish();
    EXPECT_EQ(ending.cut, HelperProcess::Cut::None) << "blocked until the time limit";
    EXPECT_TRUE(ending.exitedWithZero) << ending.how;
    EXPECT_EQ(output, c.input.empty() ? "done\n" : "1048576\n");
  }
}

TEST(HelperProcess, SupervisionEndsAndReapsHelpersThatDoNotFinish) {
  struct Case {
    const char* what;
    std::string body;
    Supervision supervision;
    HelperProcess::Cut cut;
  };
  const std::string hang = "echo $$ > PID\nexec sleep 600";
  const std::string deaf = "trap '' TERM\necho $$ > PID\nwhile :; do sleep 1; done";
  const std::string chatty = "echo $$ > PID\nexec cat /dev/zero";
  const Case cases[] = {
      {"hangs past its time", hang, {200ms, false}, HelperProcess::Cut::TimeLimit},
      {"ignores SIGTERM past its time", deaf, {200ms, false}, HelperProcess::Cut::TimeLimit},
      {"writes past its limit", chatty, {PATIENCE, false, 100000}, HelperProcess::Cut::OutputLimit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    HelperProcess helper(script(folder, "helper", c.body), c.supervision);
    ASSERT_TRUE(helper.started()) << helper.problem();
    const std::string output = helper.readRest();
    const auto ending = helper.finish();
    EXPECT_EQ(ending.cut, c.cut);
    EXPECT_FALSE(ending.exitedWithZero);
    EXPECT_LE(output.size(), c.supervision.outputLimit);
    EXPECT_EQ(readFile(folder.name("helper.pid")), std::to_string(helper.pid()) + "\n");
    EXPECT_TRUE(processGone(helper.pid()));
  }
}

TEST(HelperProcess, ANotedStopSignalEndsASupervisedHelper) {
  files::installStopSignals();
  TempFolder folder;
  HelperProcess helper(script(folder, "helper", "exec sleep 600"), {PATIENCE, true});
  ASSERT_TRUE(helper.started()) << helper.problem();
  std::raise(SIGTERM);
  helper.readRest();
  const auto ending = helper.finish();
  files::clearStopSignal();
  EXPECT_EQ(ending.cut, HelperProcess::Cut::StopSignal);
  EXPECT_EQ(ending.stopSignal, SIGTERM);
  EXPECT_TRUE(processGone(helper.pid()));
}

TEST(HelperProcess, EndingAtOnceKillsTheRunningHelper) {
  // A second interrupt ends the program at once; the helper goes with it,
  // not left running without its parent.
  TempFolder folder;
  const std::string path = script(folder, "helper", "trap '' TERM INT\necho $$ > PID\nexec sleep 600");
  const pid_t child = ::fork();
  if (child == 0) {
    files::installStopSignals();
    HelperProcess helper(path, {PATIENCE, false});
    while (readFile(folder.name("helper.pid")).empty()) ::usleep(10'000);
    std::raise(SIGINT);
    std::raise(SIGINT);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
  const std::string pid = readFile(folder.name("helper.pid"));
  ASSERT_FALSE(pid.empty());
  for (int tries = 0; tries < 100 && !processGone(std::stoi(pid)); ++tries) ::usleep(50'000);
  EXPECT_TRUE(processGone(std::stoi(pid))) << "the helper outlived the program";
}

}  // namespace
