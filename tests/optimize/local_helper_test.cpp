// The local search in the helper program lensdesign-cobyla, through the
// program's client: the same outcome, bit for bit, as the engine in-process;
// a stop ends it; a helper that fails is named and reaped; the helper alone
// ends quietly when the program goes; and the program that runs it is a
// static executable again. (The optimize command with a failing helper is
// among the end-to-end tests.)
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/cobyla_client.h"
#include "bowl.h"
#include "run_program.h"
#include "temp_folder.h"

namespace {

using lenstest::bowl;
using lenstest::Bowl;
using lenstest::CommandRun;
using lenstest::inProcess;
using lenstest::TempFolder;

optimize::Settings throughHelper(unsigned jobs, const std::string& path = LENS_COBYLA_HELPER) {
  optimize::Settings settings = inProcess(jobs);
  settings.localSearch = app::cobylaThroughHelper(path);
  return settings;
}

// Every child of this test program has been reaped.
bool noChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

TEST(LocalSearchHelper, SameOutcomeAsInProcess) {
  auto cut = bowl();
  cut.constraints = {{1, true, 3.0, "s<=3"}, {1, false, -50.0, "s>=-50"}};
  for (const auto& problem : {bowl(), cut}) {
    const auto local = optimize::solve(problem, Bowl{}, inProcess(2));
    const auto helper = optimize::solve(problem, Bowl{}, throughHelper(2));
    ASSERT_TRUE(helper.feasible);
    EXPECT_EQ(helper.values, local.values);  // bit for bit
    EXPECT_EQ(helper.goal, local.goal);
    EXPECT_EQ(helper.evaluations, local.evaluations);
    EXPECT_EQ(helper.active, local.active);
  }
  EXPECT_TRUE(noChildLeft());
}

// Counts the points and asks for a stop a few points into the local stage.
class Counting : public sweep::Evaluator {
 public:
  explicit Counting(std::size_t stopAfter) : stopAfter_(stopAfter) {}
  std::vector<sweep::Row> evaluate(std::span<const double> v) const override {
    count_.fetch_add(1);
    return Bowl{}.evaluate(v);
  }
  bool stop() const { return count_.load() > stopAfter_; }

 private:
  std::size_t stopAfter_;
  mutable std::atomic<std::size_t> count_{0};
};

TEST(LocalSearchHelper, AStopEndsEveryRun) {
  for (const bool helper : {false, true}) {
    const Counting counting(200 + 10);  // the global stage has 200 points
    auto settings = helper ? throughHelper(2) : inProcess(2);
    settings.stopRequested = [&] { return counting.stop(); };
    const auto outcome = optimize::solve(bowl(), counting, settings);
    EXPECT_TRUE(outcome.stopped) << helper;
    EXPECT_LT(outcome.evaluations, 200u + 10u + 4u) << helper;  // at most one more point per run
  }
  EXPECT_TRUE(noChildLeft());
}

// Stand-in helpers, each a shell script named like the real one.
struct Failing {
  const char* script;  // nullptr: no helper at all
  const char* says;
};
const Failing FAILING[] = {
    {nullptr, "did not start"},
    {"exit 0", "ended before its search did"},
    {"read p; echo 'x 0x1p-1 0x1p-1'; read a; kill -9 $$", "was stopped by signal 9"},
    {"read p; echo 'x 0x1p-1'; cat > /dev/null", "not a point: 'x 0x1p-1'"},
    {"read p; echo 'no NLopt here' >&2; exit 70", "failed: no NLopt here"},
};

std::string standIn(const TempFolder& folder, const Failing& f) {
  const std::string path = folder.name("lensdesign-cobyla");
  if (f.script) {
    folder.file("lensdesign-cobyla", std::string("#!/bin/sh\n") + f.script + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  return path;
}

TEST(LocalSearchHelper, AFailingHelperIsNamedAndReaped) {
  for (const Failing& f : FAILING) {
    SCOPED_TRACE(f.script ? f.script : "no helper");
    TempFolder folder;
    try {
      optimize::solve(bowl(), Bowl{}, throughHelper(2, standIn(folder, f)));
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("local search helper lensdesign-cobyla"), std::string::npos) << message;
      EXPECT_NE(message.find(f.says), std::string::npos) << message;
    }
    EXPECT_TRUE(noChildLeft());
  }
}

// The helper alone, its input given in full: a program that goes after the
// problem ends it quietly; input it cannot read, one line and status 64.
TEST(LocalSearchHelper, TheHelperAlone) {
  struct Case {
    const char* input;
    int status;
    const char* out;   // what its output starts with
    const char* says;  // on standard error
  };
  const Case cases[] = {
      {"", 0, "", ""},
      {"problem 0x0p+0 0x1p-3 0x1p-1 0x1p-1\n", 0, "x 0x1p-1 0x1p-1\n", ""},
      {"problem 0x1p+0 0x1p-3 0x1p-1\nf 0x1p+0 0x0p+0\n", 0, "x 0x1p-1\nx ", ""},
      {"problem 0x0p+0 0x1p-3\n", 64, "", "a local search problem from lensdesign is expected"},
      {"problem 0x0p+0 0.125 0.5\n", 64, "", "a local search problem from lensdesign is expected"},
      {"problem 0x0p+0 0x1p-3 0x1p-1\nf 0x1p+0 0x0p+0\n", 64, "x 0x1p-1\n", "\"f\" line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TempFolder folder;
    const CommandRun run =
        lenstest::runProgram(folder, lenstest::Invocation{.consoleInput = c.input, .program = LENS_COBYLA_HELPER});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
    if (*c.says == '\0') {
      EXPECT_EQ(run.errors, "");
    } else {
      EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
      EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    }
  }
}

// A static executable has no program interpreter (PT_INTERP) to load shared
// libraries; a position-independent one is of type ET_DYN.
TEST(Program, IsAStaticPositionIndependentExecutable) {
  if (!LENS_PROGRAM_STATIC) GTEST_SKIP() << "this build links the program dynamically";
  std::ifstream file(LENS_PROGRAM, std::ios::binary);
  Elf64_Ehdr header{};
  ASSERT_TRUE(file.read(reinterpret_cast<char*>(&header), sizeof header));
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(header.e_ident), 4), "\177ELF");
  ASSERT_EQ(header.e_ident[EI_CLASS], ELFCLASS64);
  EXPECT_EQ(header.e_type, ET_DYN);
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    file.seekg(static_cast<std::streamoff>(header.e_phoff + i * header.e_phentsize));
    ASSERT_TRUE(file.read(reinterpret_cast<char*>(&segment), sizeof segment));
    EXPECT_NE(segment.p_type, static_cast<Elf64_Word>(PT_INTERP)) << "segment " << i;
  }
}

}  // namespace
