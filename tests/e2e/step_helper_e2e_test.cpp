// The STEP helper supervised: a copy of the program in a folder of its own
// runs stand-in helpers beside it (small shell scripts) that write garbage,
// flood their error output, hang, or die; and a helper is never run by a
// bare name from the current folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "process_gone.h"
#include "run_program.h"

namespace {

using lenstest::CommandRun;
using lenstest::processGone;
using lenstest::readFile;
using lenstest::runCommandIn;
using lenstest::TempFolder;
namespace fs = std::filesystem;

const std::string DESIGN =
    "design --side inner --eps 2.56 --radius 20 --edge-distance 30 --edge-thickness 2 --samples 11 --unit mm"
    " --step-file lens.step";
// The least the program takes for a STEP file with a solid.
const std::string SMALL_STEP =
    "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1 = MANIFOLD_SOLID_BREP('',#2);\nENDSEC;\nEND-ISO-10303-21;\n";
// A limit for runs that should end by themselves: a run that blocks is killed
// there and its status (137) fails the test instead of hanging it.
const std::string PATIENTLY = "timeout -s KILL 120 ";

// The work folder, with the program's copy in bin/ beside a stand-in helper
// (none when the body is empty). A stand-in writes its process id, and reads
// what it prints, beside itself ("$0.pid", "$0.step").
class ProgramCopy {
 public:
  explicit ProgramCopy(const std::string& helperBody) {
    fs::create_directory(folder_.path() / "bin");
    fs::copy_file(LENS_PROGRAM, program());
    if (!helperBody.empty()) executable("bin/lensdesign-step", helperBody);
  }
  const TempFolder& folder() const { return folder_; }
  std::string program() const { return folder_.name("bin/lensdesign"); }
  std::string helperPidFile() const { return folder_.name("bin/lensdesign-step.pid"); }
  void executable(const std::string& name, const std::string& body) const {
    ::chmod(folder_.file(name, "#!/bin/sh\n" + body + "\n").c_str(), 0755);
  }
  // The names in the work folder, apart from bin/.
  std::vector<std::string> workFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      if (entry.path().filename() != "bin") names.push_back(entry.path().filename().string());
    }
    return names;
  }

 private:
  TempFolder folder_;
};

bool buildWritesStep() {
  TempFolder folder;
  const CommandRun run = lenstest::runArguments(folder, DESIGN);
  return run.errors.find("cannot write STEP") == std::string::npos;
}

TEST(StepHelper, WhatTheHelperWritesIsSavedOnlyAsAStepFileWithASolid) {
  if (!buildWritesStep()) GTEST_SKIP() << "built without OpenCASCADE";
  struct Case {
    const char* what;
    std::string helper;  // the stand-in's script; empty for none
    int status;
    std::string message;  // part of the error output
    bool written;
  };
  const std::string flood = "head -c 300000 /dev/zero | tr '\\0' x >&2\ncat > /dev/null\ncat \"$0.step\"";
  const Case cases[] = {
      {"a STEP file after 300 kB of errors", flood, 0, "", true},
      {"garbage with status 0", "cat > /dev/null\necho 'all done'", 70,
       "internal error: the STEP helper wrote 9 bytes that are not a STEP file with a solid, starting 'all done\\x0a'",
       false},
      {"no helper", "", 64, "this build's STEP helper '", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramCopy copy(c.helper);
    copy.folder().file("bin/lensdesign-step.step", SMALL_STEP);
    copy.folder().file("lens.step", "before\n");
    const CommandRun run = runCommandIn(copy.folder(), PATIENTLY + "bin/lensdesign " + DESIGN);
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(readFile(copy.folder().name("lens.step")), c.written ? SMALL_STEP : "before\n");
    EXPECT_EQ(copy.workFiles(), std::vector<std::string>{"lens.step"}) << "a temporary file left";
  }
}

// A STEP that fails costs no other file: they are written, the STEP's target
// is left as it was, one line says what failed, and the status is 70.
TEST(StepHelper, AFailingHelperLeavesTheOtherFilesWritten) {
  if (!buildWritesStep()) GTEST_SKIP() << "built without OpenCASCADE";
  struct Case {
    const char* what;
    std::string helper;
    std::string message;
  };
  const Case cases[] = {
      {"a helper that fails", "cat > /dev/null\necho 'no solid today' >&2\nexit 70", "no solid today"},
      {"a helper that writes garbage", "cat > /dev/null\necho 'all done'",
       "the STEP helper wrote 9 bytes that are not a STEP file with a solid, starting 'all done\\x0a'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramCopy copy(c.helper);
    copy.folder().file("lens.step", "before\n");
    copy.folder().file("lens.csv", "old\n");
    const CommandRun run =
        runCommandIn(copy.folder(), PATIENTLY + "bin/lensdesign " + DESIGN + " --csv lens.csv --dxf lens.dxf");
    EXPECT_EQ(run.status, 70) << run.errors;
    EXPECT_EQ(run.errors, "lensdesign: internal error: " + c.message +
                              "; the STEP file was not written, the other files were\n");
    EXPECT_EQ(readFile(copy.folder().name("lens.step")), "before\n");
    EXPECT_EQ(readFile(copy.folder().name("lens.csv")).rfind("z1,r1,", 0), 0u) << "the CSV not written";
    EXPECT_EQ(readFile(copy.folder().name("lens.dxf")).rfind("0\nSECTION\n", 0), 0u) << "the DXF not written";
    auto names = copy.workFiles();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"lens.csv", "lens.dxf", "lens.step"})) << "a temporary file left";
  }
}

// The program started in its own process group, its streams in bin/.
pid_t startDesign(const ProgramCopy& copy) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    if (::chdir(copy.folder().path().c_str()) != 0) ::_exit(99);
    if (!::freopen("bin/out.txt", "w", stdout) || !::freopen("bin/errors.txt", "w", stderr)) ::_exit(98);
    const std::string command = "exec '" + copy.program() + "' " + DESIGN;
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(97);
  }
  return pid;
}

// The program's exit status; one still running after a minute is killed and
// its status is -1.
int exitStatus(pid_t pid) {
  int raw = 0;
  pid_t ended = 0;
  for (int tries = 0; tries < 600 && ended == 0; ++tries) {
    ended = ::waitpid(pid, &raw, WNOHANG);
    if (ended == 0) ::usleep(100'000);
  }
  if (ended == 0) {
    ADD_FAILURE() << "the program did not end within a minute of the stop";
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &raw, 0);
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The helper's process id once it has written it (30 s at most), or 0.
pid_t helperPid(const ProgramCopy& copy) {
  for (int tries = 0; tries < 300; ++tries) {
    const std::string text = readFile(copy.helperPidFile());
    if (!text.empty() && text.back() == '\n') return std::stoi(text);
    ::usleep(100'000);
  }
  return 0;
}

TEST(StepHelper, AStopWhileTheHelperRunsEndsItAndTheRunWithTheStopsStatus) {
  if (!buildWritesStep()) GTEST_SKIP() << "built without OpenCASCADE";
  struct Case {
    const char* what;
    std::string helper;
    int signal;  // sent to the program; 0: the helper sends SIGINT itself
    int status;
    const char* name;
  };
  const std::string hang = "echo $$ > \"$0.pid\"\nexec sleep 600";
  const std::string deaf = "trap '' TERM\necho $$ > \"$0.pid\"\nwhile :; do sleep 1; done";
  // As at a terminal, the helper gets the interrupt too and dies of it.
  const std::string interrupted = "echo $$ > \"$0.pid\"\nkill -INT $PPID\nkill -INT $$\nsleep 600";
  const Case cases[] = {
      {"SIGINT, a hung helper", hang, SIGINT, 130, "SIGINT"},
      {"SIGTERM, a hung helper", hang, SIGTERM, 143, "SIGTERM"},
      {"SIGHUP, a helper that ignores SIGTERM", deaf, SIGHUP, 129, "SIGHUP"},
      {"a helper dying of the same SIGINT", interrupted, 0, 130, "SIGINT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramCopy copy(c.helper);
    const pid_t program = startDesign(copy);
    const pid_t helper = helperPid(copy);
    if (helper == 0) ::kill(program, SIGKILL);
    ASSERT_NE(helper, 0) << "the helper did not start within 30 s";
    if (c.signal != 0) ::kill(program, c.signal);
    EXPECT_EQ(exitStatus(program), c.status);
    const std::string errors = readFile(copy.folder().name("bin/errors.txt"));
    EXPECT_EQ(errors, std::string("lensdesign: stopped by ") + c.name + "; no file was changed\n");
    EXPECT_TRUE(processGone(helper)) << "the helper outlived the run";
    EXPECT_TRUE(copy.workFiles().empty()) << "a file was written";
  }
}

TEST(StepHelper, WithoutItsOwnPathTheProgramNeverRunsAHelperFromTheCurrentFolder) {
  if (!buildWritesStep()) GTEST_SKIP() << "built without OpenCASCADE";
  if (fs::exists(fs::path(LENS_HELPER_FOLDER) / "lensdesign-step")) GTEST_SKIP() << "a STEP helper is installed";
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's runtime reads /proc/self/maps for the stack's bounds.
  GTEST_SKIP() << "the address sanitizer needs the /proc this test hides";
#endif
  TempFolder probe;
  if (runCommandIn(probe, "unshare -rm sh -c 'mount -t tmpfs none /proc'").status != 0) {
    GTEST_SKIP() << "no mount namespace to hide /proc in";
  }
  ProgramCopy copy("cat > /dev/null\ncat \"$0.step\"");
  copy.folder().file("bin/lensdesign-step.step", SMALL_STEP);
  copy.executable("lensdesign-step", "touch ran\ncat \"$0.step\"");
  const CommandRun run = runCommandIn(
      copy.folder(), "unshare -rm sh -c 'mount -t tmpfs none /proc && exec bin/lensdesign " + DESIGN + "'");
  EXPECT_EQ(run.status, 64) << run.errors;
  EXPECT_NE(run.errors.find("lensdesign: --step-file: this build's STEP helper lensdesign-step cannot be found: the "
                            "program's own path (/proc/self/exe) cannot be read"),
            std::string::npos)
      << run.errors;
  EXPECT_FALSE(fs::exists(copy.folder().name("ran"))) << "the helper in the current folder was run";
  EXPECT_FALSE(fs::exists(copy.folder().name("lens.step")));
}

}  // namespace
