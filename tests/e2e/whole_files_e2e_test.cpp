// The subcommands' files through the built program: whole or untouched after
// an interrupt or a full disk, hostile plot files, memory bounded by design.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "run_program.h"
#include "running_program.h"
#include "svg/rendering.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using lenstest::ProgramRun;
using lenstest::readFile;
using lenstest::TempFolder;

// The program with these arguments, its writes past `fileSizeLimit` failing.
ProgramRun runCommand(const TempFolder& folder, const std::vector<std::string>& arguments,
                      rlim_t fileSizeLimit = RLIM_INFINITY) {
  return lenstest::runProgram(folder, {.arguments = arguments, .fileSizeLimit = fileSizeLimit});
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Waits until a temporary file the program has open in the folder has grown
// to `bytes` (or 60 s pass): a hidden one (".NAME.XXXXXX") or an unnamed one
// ("#12345 (deleted)" in the program's list of open files).
bool temporaryGrows(pid_t program, const fs::path& folder, std::uintmax_t bytes) {
  const fs::path descriptors = "/proc/" + std::to_string(program) + "/fd";
  const fs::path place = fs::canonical(folder);
  return lenstest::waitUntil([&] {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(descriptors, error)) {
      const fs::path file = fs::read_symlink(entry.path(), error);
      if (error || file.parent_path() != place) continue;
      const char first = file.filename().string().front();
      struct stat status {};
      if ((first == '.' || first == '#') && ::stat(entry.path().c_str(), &status) == 0 &&
          static_cast<std::uintmax_t>(status.st_size) >= bytes) {
        return true;
      }
    }
    return false;
  });
}

const std::vector<std::string> LARGE_LENS = {"design", "--side", "inner", "--eps", "2.56", "--radius", "10",
                                             "--edge-distance", "40", "--edge-thickness", "1", "--samples", "3501"};

std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// A plot file of about `bytes`: lines of moves and short labels, as a long session writes them.
void writeLargePlotFile(const std::string& path, std::size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  out << "IN;SP1;SI 0.190, 0.250;\n";
  std::string block;
  for (int i = 0; i < 1000; ++i) {
    block += "PU;PA " + std::to_string(100 + i * 7) + "," + std::to_string(200 + i * 3) + ";\nPD;PA " +
             std::to_string(900 + i) + ",  " + std::to_string(5000 - i) + ";\n";
    if (i % 10 == 0) block += "LBlabel " + std::to_string(i) + "\x03\n";
  }
  for (std::size_t written = 0; written < bytes; written += block.size()) out << block;
}

TEST(WholeFiles, AnInterruptLeavesEveryFileAsItWas) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int signal;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"design, SIGINT", with(LARGE_LENS, {"--csv", "a.csv", "--stl", "a.stl", "--segments", "10000"}), SIGINT, 130,
       "lensdesign: stopped by SIGINT; no file was changed\n"},
      {"design, SIGTERM", with(LARGE_LENS, {"--csv", "a.csv", "--stl", "a.stl", "--segments", "10000"}), SIGTERM,
       143, "lensdesign: stopped by SIGTERM; no file was changed\n"},
      {"svg, SIGINT", {"svg", "a.plt"}, SIGINT, 130, "lensdesign: stopped by SIGINT; no file was changed\n"},
  };
  TempFolder plots;
  writeLargePlotFile(plots.name("large.plt"), 60u << 20);
  for (const Case& c : cases) {
    TempFolder folder;
    for (const char* name : {"a.csv", "a.stl", "a.svg"}) folder.file(name, std::string("earlier ") + name);
    fs::copy_file(plots.name("large.plt"), folder.name("a.plt"));
    lenstest::RunningProgram command(folder, {.arguments = c.arguments});
    ASSERT_TRUE(temporaryGrows(command.pid(), folder.path(), 4u << 20))
        << c.name << ": no temporary file of 4 MiB within a minute";
    command.signal(c.signal);
    const ProgramRun run = command.wait();
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.errors, c.message) << c.name;
    for (const char* name : {"a.csv", "a.stl", "a.svg"}) {
      EXPECT_EQ(readFile(folder.name(name)), std::string("earlier ") + name) << c.name;
    }
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"a.csv", "a.stl", "a.svg", "a.plt"})) << c.name;
  }
}

// A disk that fills while the files are written: a small tmpfs where one can
// be mounted, else a file-size limit; either way the writes fail part-way.
TEST(WholeFiles, AFullDiskLeavesNothingHalfWritten) {
  TempFolder folder;
  const fs::path disk = folder.path() / "disk";
  fs::create_directory(disk);
  const bool mounted = ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") == 0;
  const rlim_t limit = mounted ? RLIM_INFINITY : (1u << 20);
  for (const char* name : {"a.csv", "a.stl"}) std::ofstream(disk / name) << "earlier " << name;
  const ProgramRun run = runCommand(folder, with(LARGE_LENS, {"--csv", "disk/a.csv", "--stl", "disk/a.stl", "--segments", "1000"}),
                             limit);
  const auto names = namesIn(disk);
  const std::string csv = readFile((disk / "a.csv").string()), stl = readFile((disk / "a.stl").string());
  if (mounted) ::umount(disk.c_str());
  EXPECT_EQ(run.status, 2);
  const std::string reason = mounted ? "No space left on device" : "File too large";
  EXPECT_NE(run.errors.find("lensdesign: input/output error: cannot write 'disk/a."), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find(reason), std::string::npos) << run.errors;
  EXPECT_TRUE(csv == "earlier a.csv") << csv.size() << " bytes";
  EXPECT_TRUE(stl == "earlier a.stl") << stl.size() << " bytes";
  EXPECT_EQ(names, (std::set<std::string>{"a.csv", "a.stl"}));
}

TEST(WholeFiles, AFailedSummaryIsAnInputOutputError) {
  TempFolder folder;
  folder.file("a.csv", "earlier");
  const ProgramRun run = lenstest::runProgram(
      folder, {.arguments = lenstest::words("design --side inner --eps 2.56 --radius 10 --edge-distance 10 "
                                            "--edge-thickness 1 --step 1 --csv a.csv"),
               .outputTo = "/dev/full"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors,
            "lensdesign: input/output error: cannot write the standard output: No space left on device; no file was "
            "changed\n");
  EXPECT_EQ(readFile(folder.name("a.csv")), "earlier");
}

// Plot files made to break the page: each gives its status and warning, and
// a page that passes xmllint wherever a page is due.
TEST(WholeFiles, HostilePlotFiles) {
  struct Case {
    const char* name;
    std::string plotFile;   // the file's name
    std::string contents;   // empty: a folder of that name
    std::vector<std::string> extraArguments;
    int status;
    std::string message;    // a line expected on standard error
    std::string page;       // the page due, or empty
  };
  const std::string lines = "IN;SP1;PU;PA 100,100;PD;PA 2000,2000;";
  const Case cases[] = {
      {"surrogate and overlong in a label", "a.plt", lines + "LBa\xed\xa0\x80 b\xc0\xaf c\xf4\x90\x80\x80\x03", {},
       0, "", "a.svg"},
      {"damaged file name", "bad\xff.plt", lines, {}, 0, "", "bad\xff.svg"},
      {"400-digit coordinate", "a.plt", lines + "PA " + std::string(400, '9') + ",5;PA 300,300;", {}, 0,
       "lensdesign: a.plt: skipped 1 move to coordinates (not finite, or beyond 1073741824 plotter units)",
       "a.svg"},
      {"1e300 coordinate", "a.plt", lines + "PA 1e300,5;PA 5,-1e300;", {}, 0,
       "lensdesign: a.plt: skipped 2 moves to coordinates (not finite, or beyond 1073741824 plotter units)",
       "a.svg"},
      {"huge character size and direction", "a.plt", lines + "SI 1e300,1;DI 1e400,1;LBx\x03", {}, 0,
       "lensdesign: a.plt: skipped 1 character size (not finite, or beyond 1073741824 plotter units)", "a.svg"},
      {"pen number beyond int", "a.plt", lines + "SP3000000000;PA 5,5;", {}, 0,
       "lensdesign: a.plt: skipped 1 pen number (not finite, or beyond 2147483647)", "a.svg"},
      {"a folder among the inputs", "dir.plt", "", {"b.plt"}, 2,
       "lensdesign: cannot read plot file 'dir.plt': Is a directory", ""},
      {"input is an output", "a.plt", lines, {"a.svg"}, 64,
       "lensdesign: 'a.svg' is a plot file to read and the page of 'a.plt'; one file takes one role", ""},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    if (c.contents.empty()) {
      fs::create_directory(folder.path() / c.plotFile);
    } else {
      folder.file(c.plotFile, c.contents);
    }
    folder.file("b.plt", lines);
    folder.file("a.svg", "earlier page");  // a plot file too, where the case names it
    std::vector<std::string> arguments{"svg", c.plotFile};
    arguments.insert(arguments.end(), c.extraArguments.begin(), c.extraArguments.end());
    const ProgramRun run = runCommand(folder, arguments);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.errors;
    if (!c.message.empty()) {
      EXPECT_NE(run.errors.find(c.message + "\n"), std::string::npos) << c.name << ": " << run.errors;
    }
    if (!c.page.empty()) {
      EXPECT_NE(run.out.find(c.page + "\n"), std::string::npos) << c.name;
      EXPECT_NE(readFile(folder.name(c.page)).find("</svg>"), std::string::npos) << c.name;
      if (lenstest::commandInstalled("xmllint")) {
        EXPECT_TRUE(lenstest::wellFormedXml(folder.name(c.page))) << c.name;
      }
    }
    if (c.status == 64) {
      EXPECT_EQ(readFile(folder.name("a.svg")), "earlier page") << c.name;
    }
    if (!c.extraArguments.empty() && c.extraArguments[0] == "b.plt") {
      EXPECT_TRUE(fs::exists(folder.name("b.svg"))) << c.name << ": the other file is still rendered";
    }
  }
}

TEST(WholeFiles, DamagedUtf8BecomesReplacementCharacters) {
  TempFolder folder;
  folder.file("a.plt", "IN;SP1;PU;PA 100,100;LBa\xed\xa0\x80" "b\x03");
  ASSERT_EQ(runCommand(folder, {"svg", "a.plt"}).status, 0);
  EXPECT_NE(readFile(folder.name("a.svg")).find(">a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" "b</text>"), std::string::npos);
}

// Memory bounded by design: the solid streamed, pages drawn in two passes.
TEST(WholeFiles, PeakMemoryStaysSmall) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow and quarantine are no measure of the program's memory";
#endif
  TempFolder folder;
  // 3501 samples and 10,000 facets around the axis: about 1.4 GB of STL,
  // streamed to a device so that the test does not wait for the disk.
  const ProgramRun design = runCommand(folder, with(LARGE_LENS, {"--stl", "/dev/null", "--segments", "10000"}));
  ASSERT_EQ(design.status, 0) << design.errors;
  EXPECT_LT(design.peakKilobytes, 100 * 1024);
  // The largest plot file taken (64 MiB), nearly.
  writeLargePlotFile(folder.name("large.plt"), 60u << 20);
  const ProgramRun svg = runCommand(folder, {"svg", "large.plt"});
  ASSERT_EQ(svg.status, 0) << svg.errors;
  EXPECT_LT(svg.peakKilobytes, 500 * 1024);
  EXPECT_GT(fs::file_size(folder.name("large.svg")), 30u << 20);
  std::cout << "peak memory: design --stl " << design.peakKilobytes << " KB, svg of 60 MiB "
            << svg.peakKilobytes << " KB\n";
}

}  // namespace
