// Work bounded by the inputs: files that never end, files and lines too
// large, lenses too many wavelengths across, too many feeds and angles, and
// more threads than the system gives are refused or worked around, under a
// 1 GiB address space, with one line and a usage (64) or input/output (2)
// status, never an allocation failure (70). A stop signal is seen during a
// long far-field computation, a long sweep or optimisation point, and a plot
// file that is still being written.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "run_program.h"

namespace {

using lenstest::TempFolder;

// The program in an address space of 1 GiB (as `ulimit -v 1048576`): more
// than any legal run takes.
// The address sanitizer reserves terabytes of shadow address space, which no
// bounded address space holds: those builds skip these cases.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SPACE_BOUNDABLE = false;
#else
constexpr bool ADDRESS_SPACE_BOUNDABLE = true;
#endif

lenstest::ProgramRun runUnder1GiB(const TempFolder& folder, const std::string& arguments) {
  return lenstest::runProgram(folder, lenstest::Invocation{.arguments = lenstest::words(arguments),
                                                           .addressSpaceLimit = rlim_t{1} << 30});
}

const std::string LENS = "--side inner --eps 2.56 --radius 20 --edge-distance 30 --edge-thickness 2 --samples 11";
const std::string AT_30_GHZ = " --frequency 30 --unit mm";

std::string feeds(int count) {
  std::string options;
  for (int i = 0; i < count; ++i) options += " --feed gauss:30,-12";
  return options;
}

TEST(BoundedWork, InputsThatCannotBeHeldOrComputedAreRefusedUnder1GiB) {
  if (!ADDRESS_SPACE_BOUNDABLE) GTEST_SKIP() << "the address sanitizer's shadow needs an unbounded address space";
  struct Case {
    const char* what;
    std::string arguments;
    int status;
    std::string message;  // a part of the one line on standard error
  } const cases[] = {
      {"a feed table that never ends", "design " + LENS + AT_30_GHZ + " --feed table:/dev/zero", 2,
       "cannot read '/dev/zero': not a regular file"},
      {"an aperture field that never ends", "pattern --aperture-field /dev/zero --frequency 30 --unit mm", 2,
       "cannot read '/dev/zero': not a regular file"},
      {"a plot file that never ends", "svg /dev/zero -o pages", 2, "larger than the 64 MiB a plot file may take"},
      {"a plot file over the cap", "svg big.plt", 2, "'big.plt': larger than the 64 MiB a plot file may take"},
      {"a reply file with no line end", "--replies /dev/zero", 2,
       "/dev/zero line 1: a line longer than the 65536 bytes a line may take"},
      {"a field reaching 1e8 mm", "pattern --aperture-field far.csv --frequency 30 --unit mm", 64,
       "wavelengths across; at most 2000 can be computed"},
      {"a field at 1e8 GHz", "pattern --aperture-field near.csv --frequency 1e8 --unit mm", 64,
       "a frequency from 1e-6 to 1e6 GHz"},
      {"a design at 1e300 GHz", "design " + LENS + " --frequency 1e300 --unit mm --feed gauss:30,-12", 64,
       "a frequency from 1e-6 to 1e6 GHz"},
      {"a lens 20000 wavelengths across", "design " + LENS + " --frequency 150000 --unit mm" + feeds(1) +
       " --pattern cuts.csv", 64, "a lens at most 2000 wavelengths across for its far-field cuts is expected"},
      {"20 feeds", "design " + LENS + AT_30_GHZ + feeds(20) + " --theta-step 0.001 --pattern cuts.csv", 64,
       "at most 16 feeds are expected, got 20"},
      {"3 feeds at the finest step", "design " + LENS + AT_30_GHZ + feeds(3) + " --theta-step 0.001 --pattern cuts.csv",
       64, "at most 200000 angles over the cuts of every feed is expected, got 270003"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.file("far.csv", "rho,amplitude\n0,1\n1e8,1\n");
    folder.file("near.csv", "rho,amplitude\n0,1\n10,1\n");
    std::filesystem::resize_file(folder.file("big.plt", ""), (std::uintmax_t{64} << 20) + 1);  // sparse
    const lenstest::CommandRun run = runUnder1GiB(folder, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.what << ": " << run.errors;
    EXPECT_EQ(run.errors.find("bad_alloc"), std::string::npos) << c.what;
    EXPECT_FALSE(std::filesystem::exists(folder.name("cuts.csv"))) << c.what;
  }
}

TEST(BoundedWork, MoreJobsThanTheSystemGivesThreadsRunOnFewer) {
  if (!ADDRESS_SPACE_BOUNDABLE) GTEST_SKIP() << "the address sanitizer's shadow needs an unbounded address space";
  // 1024 threads' stacks do not fit in 1 GiB of address space.
  TempFolder folder;
  const lenstest::CommandRun run = runUnder1GiB(
      folder, "sweep --side inner --radius 20 --edge-thickness 2 --samples 11 --eps 2.56"
                            " --vary edge-distance=20:40:5 --jobs 1024 --quiet --csv rows.csv");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(std::filesystem::exists(folder.name("rows.csv")));
}

// Starts the program with a shell command line; returns its process id.
pid_t startProgram(const TempFolder& folder, const std::string& arguments) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.path().c_str()) != 0) ::_exit(99);
    const std::string line = "exec '" LENS_PROGRAM "' " + arguments + " 2> errors.txt";
    ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    ::_exit(98);
  }
  return pid;
}

// Waits until the process has used `cpuSeconds` of processor time (deep in
// its work, its stop handlers long installed), at most `seconds`.
void waitForWork(pid_t pid, double cpuSeconds, int seconds) {
  const long ticks = ::sysconf(_SC_CLK_TCK);
  for (int tries = 0; tries < seconds * 20; ++tries) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // utime and stime are the 14th and 15th fields; the name in parentheses may hold blanks.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) stime = std::stol(field);
    }
    if (static_cast<double>(utime + stime) / static_cast<double>(ticks) >= cpuSeconds) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The exit status once the program ends, or -1 after `seconds`.
int statusWithin(pid_t pid, int seconds) {
  for (int tries = 0; tries < seconds * 10; ++tries) {
    int raw = 0;
    if (::waitpid(pid, &raw, WNOHANG) == pid) return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

TEST(BoundedWork, SigtermDuringALongFarFieldEndsTheRunSoon) {
  // The largest field the pattern takes, at the finest step: its whole
  // computation takes far longer than the wait below allows.
  TempFolder folder;
  std::string field = "rho,amplitude,phase_deg\n";
  for (int i = 0; i <= 2000; ++i) field += std::to_string(i * 0.5) + ",1," + std::to_string((i % 2) * 179) + "\n";
  folder.file("wide.csv", field);
  const pid_t pid = startProgram(folder, "pattern --aperture-field wide.csv --frequency 299.792458 --unit mm"
                                         " --theta-step 0.001 --pattern cuts.csv");
  waitForWork(pid, 2.0, 60);  // into the computation, long after the start
  ::kill(pid, SIGTERM);
  const int status = statusWithin(pid, 15);
  ASSERT_NE(status, -1) << "the run went on 15 s after SIGTERM";
  EXPECT_EQ(status, 143);
  EXPECT_EQ(lenstest::readFile(folder.name("errors.txt")), "lensdesign: stopped by SIGTERM; no file was changed\n");
  EXPECT_FALSE(std::filesystem::exists(folder.name("cuts.csv")));
}

// A sweep's or an optimisation's point that takes far longer than the wait
// (a lens 2000 wavelengths across, its cuts at the finest step) sees a stop
// inside the point, not only after it.
TEST(BoundedWork, SigtermDuringALongPointEndsASweepOrAnOptimisationSoon) {
  const std::string lens = " --side inner --radius 500 --edge-thickness 2 --samples 3501"
                           " --aperture 30,-10 --frequency 550 --unit mm --theta-step 0.001 --patterns"
                           " --jobs 1 --quiet --csv rows.csv";
  struct Case {
    std::string command, errors;
  };
  const Case cases[] = {
      {"sweep --edge-distance 1000 --vary eps=2.5,2.6" + lens,
       "lensdesign: stopped by SIGTERM; after 0 of 2 points; the tables hold the rows finished so far\n"},
      {"optimize --eps 2.5 --free edge-distance=900:1100 --maximize gain" + lens,
       "lensdesign: stopped by SIGTERM; after 0 designs; nothing written\n"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const pid_t pid = startProgram(folder, c.command);
    waitForWork(pid, 2.0, 60);  // into the first point, long after the start
    ::kill(pid, SIGTERM);
    const int status = statusWithin(pid, 8);
    ASSERT_NE(status, -1) << c.command << ": the run went on 8 s after SIGTERM";
    EXPECT_EQ(status, 143) << c.command;
    EXPECT_EQ(lenstest::readFile(folder.name("errors.txt")), c.errors) << c.command;
  }
}

// Bytes written to a pipe that its reader has not yet taken.
int unreadBytes(int descriptor) {
  int bytes = 0;
  return ::ioctl(descriptor, FIONREAD, &bytes) == 0 ? bytes : 0;
}

// A plot file that is a pipe whose writer has paused: the read waiting for
// more is interrupted by the stop, which ends the run.
TEST(BoundedWork, SigtermWhileAPlotFileWaitsForMoreEndsTheRun) {
  TempFolder folder;
  const std::string fifo = folder.name("plot.plt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR);  // open for writing without waiting for the reader
  ASSERT_GE(writer, 0);
  const std::string start = "IN;SP1;PU0,0;PD100,100;\n";
  ASSERT_EQ(::write(writer, start.data(), start.size()), static_cast<ssize_t>(start.size()));
  const pid_t pid = startProgram(folder, "svg plot.plt -o pages");
  // Waiting for more of the plot once it has read what there is.
  for (int tries = 0; tries < 600 && unreadBytes(writer) > 0; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ::kill(pid, SIGTERM);
  const int status = statusWithin(pid, 8);
  ::close(writer);
  ASSERT_NE(status, -1) << "the run went on 8 s after SIGTERM";
  EXPECT_EQ(status, 143);
  EXPECT_EQ(lenstest::readFile(folder.name("errors.txt")), "lensdesign: stopped by SIGTERM; no file was changed\n");
  EXPECT_FALSE(std::filesystem::exists(folder.name("pages")));
}

}  // namespace
