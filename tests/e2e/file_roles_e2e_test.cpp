// The files a command reads are never written over, and outputs are named
// safely: through the built program, with the files it would have touched.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "run_program.h"
#include "running_program.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using lenstest::ProgramRun;
using lenstest::readFile;
using lenstest::runArguments;
using lenstest::RunningProgram;
using lenstest::runWithArguments;
using lenstest::TempFolder;
using lenstest::words;

const std::string FIXTURES = LENS_FIXTURES;
const std::string LENS = "--side inner --radius 20 --edge-distance 30 --edge-thickness 2 --samples 11"
                         " --frequency 30 --unit mm";
const std::string TABLE = FIXTURES + "/commands/inputs/horn.csv";
const std::string FIELD = FIXTURES + "/commands/inputs/disc.csv";

std::set<std::string> namesIn(const TempFolder& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path())) names.insert(entry.path().filename().string());
  return names;
}

// An output that is a file the run reads is refused before any work, naming
// both roles, and the file keeps its bytes; two feeds may read one table.
TEST(FileRoles, AFileReadIsNeverAnOutput) {
  struct Case {
    const char* name;
    std::string arguments;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"design --csv", "design " + LENS + " --eps 2.56 --feed table:feed.csv --csv feed.csv", 64,
       "'feed.csv' is a feed table to read and the file of --csv"},
      {"sweep --csv ./", "sweep " + LENS + " --vary eps=2:3:2 --feed table:feed.csv --csv ./feed.csv", 64,
       "'./feed.csv' is a feed table to read and the file of --csv"},
      {"optimize --json", "optimize " + LENS + " --free eps=2:3 --maximize gain --feed table:feed.csv --json feed.csv",
       64, "'feed.csv' is a feed table to read and the file of --json"},
      {"--report through a link", "design " + LENS + " --eps 2.56 --feed table:feed.csv --report link.html", 64,
       "'link.html' is a feed table to read and the file of --report"},
      {"the second feed's table",
       "design " + LENS + " --eps 2.56 --aperture 30,-10 --feed table:feed.csv --json feed.csv", 64,
       "'feed.csv' is a feed table to read and the file of --json"},
      {"pattern's field", "pattern --aperture-field field.csv --frequency 30 --unit mm --pattern ./field.csv", 64,
       "'./field.csv' is the file of --aperture-field and the file of --pattern"},
      {"two feeds, one table",
       "design " + LENS + " --eps 2.56 --feed table:feed.csv --feed table:./feed.csv --json o.json", 0, ""},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string table = readFile(TABLE), field = readFile(FIELD);
    folder.file("feed.csv", table);
    folder.file("field.csv", field);
    fs::create_symlink("feed.csv", folder.path() / "link.html");
    const ProgramRun run = runArguments(folder, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.name << ": " << run.errors;
    EXPECT_EQ(readFile(folder.name("feed.csv")), table) << c.name;
    EXPECT_EQ(readFile(folder.name("field.csv")), field) << c.name;
    const std::set<std::string> before{"feed.csv", "field.csv", "link.html"};
    if (c.status != 0) EXPECT_EQ(namesIn(folder), before) << c.name;
  }
}

// The dialogue's reply file is read: the SVG page of a plot file may not be it.
TEST(FileRoles, ASessionsPageIsNeverItsReplyFile) {
  TempFolder folder;
  const std::string replies = readFile(std::string(LENS_EXAMPLES) + "/faces-graph.txt");
  folder.file("faces-graph.svg", replies);
  const ProgramRun run = runArguments(folder, "--svg --replies faces-graph.svg");
  EXPECT_EQ(run.status, 2) << run.errors;
  EXPECT_NE(run.errors.find("'faces-graph.svg' is the reply file and the page of 'faces-graph.plt'"), std::string::npos)
      << run.errors;
  EXPECT_EQ(readFile(folder.name("faces-graph.svg")), replies);
}

// An empty file name names no file: refused, not taken as "not asked for".
TEST(FileRoles, AnEmptyFileNameIsRefused) {
  struct Case {
    std::string arguments, option;
  };
  const Case cases[] = {
      {"design " + LENS + " --eps 2.56 --aperture 30,-10 --csv", "--csv"},
      {"design " + LENS + " --eps 2.56 --aperture 30,-10 --json", "--json"},
      {"sweep " + LENS + " --aperture 30,-10 --vary eps=2:3:2 --csv", "--csv"},
      {"pattern --aperture-field " + FIELD + " --frequency 30 --unit mm --pattern-svg", "--pattern-svg"},
      {"svg " + FIXTURES + "/svg/none.plt -o", "--output-dir"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    std::vector<std::string> arguments = words(c.arguments);
    arguments.push_back("");
    const ProgramRun run = runWithArguments(folder, arguments);
    EXPECT_EQ(run.status, 64) << c.arguments;
    EXPECT_NE(run.errors.find(c.option + ": a file name is expected, got ''"), std::string::npos) << run.errors;
    EXPECT_TRUE(namesIn(folder).empty()) << c.arguments;
  }
}

// Standard output named as a file, a pipe to the test: written straight
// into, not replaced through a temporary file.
TEST(FileRoles, ADeviceOutputIsWrittenDirectly) {
  TempFolder folder;
  const std::string arguments =
      "design " + LENS + " --eps 2.56 --aperture 30,-10 --theta-step 10 --pattern /dev/stdout";
  RunningProgram program(folder, {.arguments = words(arguments), .consoleOnPipes = true});
  const ProgramRun run = program.wait();
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.out.rfind("feed,theta_deg,", 0), 0u) << run.out;  // the summary went to standard error
  EXPECT_TRUE(namesIn(folder).empty());
}

// A FIFO no one reads holds the program in its open; an interrupt there is
// a stop like any other.
TEST(FileRoles, AnInterruptWhileAPipeWaitsForItsReaderIsAStop) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo(folder.name("pipe").c_str(), 0600), 0);
  RunningProgram program(
      folder, {.arguments = words("design " + LENS + " --eps 2.56 --aperture 30,-10 --theta-step 10 --pattern pipe")});
  const std::string waitChannel = "/proc/" + std::to_string(program.pid()) + "/wchan";
  EXPECT_TRUE(lenstest::waitUntil([&] { return readFile(waitChannel).find("wait_for_partner") != std::string::npos; }))
      << "the program never waited for the pipe's reader";
  program.signal(SIGINT);
  const ProgramRun run = program.wait();
  EXPECT_EQ(run.status, 130) << run.errors;
  EXPECT_NE(run.errors.find("lensdesign: stopped by SIGINT; no file was changed"), std::string::npos) << run.errors;
}

// A refused svg command makes no folder for its pages.
TEST(FileRoles, ARefusedSvgCommandMakesNoFolder) {
  for (const std::string folderName : {"pages", "a/b/pages"}) {
    TempFolder folder;
    folder.file("one.plt", "IN;");
    fs::create_directory(folder.path() / "other");
    folder.file("other/one.plt", "IN;");
    const ProgramRun run = runArguments(folder, "svg one.plt other/one.plt -o " + folderName);
    EXPECT_EQ(run.status, 64) << run.errors;
    EXPECT_NE(run.errors.find("one file takes one role"), std::string::npos) << run.errors;
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"one.plt", "other"})) << folderName;
  }
}

// Names and lines from the user's files are echoed with every control byte
// escaped, as output names are.
TEST(FileRoles, NamesAndLinesReadAreEchoedEscaped) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {{"--feed", "table:no\x1b[2J.csv"}, "cannot read 'no\\x1b[2J.csv'"},
      {{"--feed", "table:bad.csv"}, "got '1,\\x1b[31mx,0'"},
      {{"pattern", "--aperture-field", "gone\x07.csv", "--frequency", "30", "--unit", "mm"},
       "cannot read 'gone\\x07.csv'"},
      {{"pattern", "--aperture-field", "field.csv", "--frequency", "30", "--unit", "mm"}, "got '\\x1b[31mx'"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.file("bad.csv", "theta_deg,e_plane_db,h_plane_db\n0,0,0\n1,\x1b[31mx,0\n");
    folder.file("field.csv", "rho,amplitude\n0,1\n1,\x1b[31mx\n");
    std::vector<std::string> arguments = c.arguments;
    if (arguments.front() != "pattern") {
      const std::vector<std::string> design = words("design " + LENS + " --eps 2.56");
      arguments.insert(arguments.begin(), design.begin(), design.end());
    }
    const ProgramRun run = runWithArguments(folder, arguments);
    EXPECT_NE(run.status, 0) << c.expected;
    EXPECT_NE(run.errors.find(c.expected), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find('\x1b'), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find('\x07'), std::string::npos) << run.errors;
  }
}

// A feed table whose name is not UTF-8: the JSON document is written, each
// byte that is not UTF-8 replaced by U+FFFD.
TEST(FileRoles, ANameThatIsNotUtf8IsReplacedInJson) {
  TempFolder folder;
  folder.file("t\xff.csv", readFile(TABLE));
  std::vector<std::string> arguments = words("design " + LENS + " --eps 2.56 --json j.json --feed");
  arguments.push_back("table:t\xff.csv");
  const ProgramRun run = runWithArguments(folder, arguments);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(readFile(folder.name("j.json")).find("\"t\xef\xbf\xbd.csv\""), std::string::npos);
}

}  // namespace
