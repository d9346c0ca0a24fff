// The command line: options and subcommands with their statuses and first
// lines, `--replies` against the typed start, and SVG pages of the session's
// plot files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_program.h"
#include "svg/rendering.h"

namespace {

namespace fs = std::filesystem;
using lenstest::readFile;
using lenstest::runWithArguments;
using lenstest::TempFolder;

// With no newline, find returns npos and substr takes the whole text.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The second line of standard error after every usage error (status 64).
const std::string USAGE_HINT =
    "Usage: lensdesign [--replies FILE] [--svg] | svg FILE.plt... [-o DIR] | design ... | sweep ... | optimize ... | pattern ...; "
    "'lensdesign --help' tells more\n";

TEST(CommandLine, ArgumentVectorsGiveTheirStatusAndFirstLine) {
  // onStandardError picks which stream's first line is compared, standard error or standard
  // output.
  struct Case {
    std::vector<std::string> arguments;
    int status;
    bool onStandardError;
    std::string firstLine;
  };
  const std::string help = "lensdesign: dielectric lens antenna design. Without arguments it asks "
                           "its questions at the console.";
  // The bare program prints the console prompt on standard output and, in this run, ends with
  // status 2. Names longer than 70 characters are refused, so 71 'r's just crosses the limit.
  const std::vector<Case> cases = {
      {{}, 2, false, " Lens design; Enter 1 for file input "},
      {{"--help"}, 0, false, help},
      {{"-h"}, 0, false, help},
      {{"--version"}, 0, false, std::string("lensdesign ") + LENS_VERSION},
      {{"svg", "--help"}, 0, false, "Render plot files to SVG pages (NAME.svg beside each)"},
      {{"--frobnicate"}, 64, true, "lensdesign: The following argument was not expected: --frobnicate"},
      {{"-x"}, 64, true, "lensdesign: The following argument was not expected: -x"},
      {{"stray"}, 64, true, "lensdesign: The following argument was not expected: stray"},
      {{"--replies"}, 64, true, "lensdesign: --replies: 1 required FILE missing"},
      {{"--replies", ""}, 64, true, "lensdesign: --replies: the reply file name is empty"},
      {{"--replies", std::string(71, 'r')}, 64, true,
       "lensdesign: --replies: the reply file name is longer than 70 characters"},
      {{"--svg=yes"}, 64, true, "lensdesign: svg was given a disallowed flag override"},
      {{"svg"}, 64, true, "lensdesign: FILE.plt is required"},
      {{"svg", "-o"}, 64, true, "lensdesign: --output-dir: 1 required DIR missing"},
      {{"--replies", "r.txt", "svg", "a.plt"}, 64, true, "lensdesign: svg excludes --replies"},
      {{"svg", "--svg", "a.plt"}, 64, true, "lensdesign: The following argument was not expected: --svg"},
      {{"svg", "missing.plt"}, 2, true, "lensdesign: cannot read plot file 'missing.plt': No such file or directory"},
      {{"--replies", "missing.txt"}, 2, true,
       "lensdesign: input/output error: cannot open the reply file 'missing.txt' for reading: No such file or directory (channel 50)"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const auto run = runWithArguments(folder, c.arguments);
    std::string shown;
    // Brackets make empty arguments visible in the failure text.
    for (const auto& a : c.arguments) shown += " [" + a + "]";
    EXPECT_EQ(run.status, c.status) << shown << "\n" << run.errors;
    EXPECT_EQ(firstLine(c.onStandardError ? run.errors : run.out), c.firstLine) << shown;
    // Usage errors must give exactly two lines on standard error, the fault and USAGE_HINT, and
    // nothing on standard output.
    if (c.status == 64) {
      // One line naming the fault, then the usage hint; nothing on standard output.
      EXPECT_EQ(run.errors, c.firstLine + "\n" + USAGE_HINT) << shown;
      EXPECT_EQ(run.out, "") << shown;
    }
  }
}

TEST(CommandLine, HelpListsEveryOptionAndSubcommand) {
  TempFolder folder;
  const auto run = runWithArguments(folder, {"--help"});
  for (const std::string word : {"--replies FILE", "--svg", "--version", "-h,--help", "svg", "design",
                                 "Exit status"}) {
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
  }
}

// Every file in a folder by name but the console input.
std::map<std::string, std::string> filesIn(const TempFolder& folder) {
  // Keyed by name with the full contents as value, so two folders compare byte for byte with one
  // map equality.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    // The console input is left out because the typed run and the option run are fed different
    // console text.
    if (name != "console-input.txt") files[name] = readFile(entry.path().string());
  }
  return files;
}

std::vector<std::string> exampleSessions() {
  std::vector<std::string> names;
  // Directory order is not fixed, but each example is checked on its own, so the order does not
  // matter.
  for (const auto& entry : fs::directory_iterator(LENS_EXAMPLES)) {
    if (entry.path().extension() == ".txt") names.push_back(entry.path().filename().string());
  }
  return names;
}

// Each example run with --replies writes byte for byte what the typed start
// writes, console included, and ends normally.
TEST(CommandLine, RepliesOptionEqualsTheTypedStartForEveryExample) {
  const auto examples = exampleSessions();
  // At least five sessions, so an empty or mislocated examples folder fails instead of passing
  // with nothing checked.
  ASSERT_GE(examples.size(), 5u);
  for (const std::string& example : examples) {
    const std::string replies = readFile(std::string(LENS_EXAMPLES) + "/" + example);
    TempFolder typed;
    typed.file(example, replies);
    // The typed start answers the first prompt with 1 (file input) and then gives the reply file's
    // name.
    const auto typedRun = runWithArguments(typed, {}, "1\n" + example + "\n");
    TempFolder option;
    option.file(example, replies);
    const auto optionRun = runWithArguments(option, {"--replies", example});
    EXPECT_EQ(typedRun.status, 0) << example << ": " << typedRun.errors;
    EXPECT_EQ(typedRun.errors, "") << example;
    EXPECT_EQ(optionRun.status, 0) << example << ": " << optionRun.errors;
    const auto typedFiles = filesIn(typed);
    // At least three files, the reply file and two or more that the session wrote, so that two
    // empty runs cannot match.
    EXPECT_GE(typedFiles.size(), 3u) << example << ": the session wrote its files";
    EXPECT_EQ(filesIn(option), typedFiles) << example;
    EXPECT_EQ(optionRun.out, typedRun.out) << example;
    EXPECT_EQ(optionRun.errors, typedRun.errors) << example;
  }
}

// A session with --svg writes NAME.svg beside each plot file, the page the
// svg subcommand makes of the same file, and changes nothing else.
TEST(CommandLine, SvgOptionWritesAPageBesideEveryPlotFile) {
  for (const std::string example : {"faces-graph", "aperture-graph", "spherical-outer", "first-lens"}) {
    const std::string replies = readFile(std::string(LENS_EXAMPLES) + "/" + example + ".txt");
    TempFolder plain;
    plain.file(example + ".txt", replies);
    ASSERT_EQ(runWithArguments(plain, {"--replies", example + ".txt"}).status, 0) << example;
    TempFolder pages;
    pages.file(example + ".txt", replies);
    const auto run = runWithArguments(pages, {"--svg", "--replies", example + ".txt"});
    ASSERT_EQ(run.status, 0) << example << ": " << run.errors;
    EXPECT_EQ(run.errors, "") << example;
    auto withPages = filesIn(pages);
    // operator[] yields "" when no page was written, and the prefix check below then fails.
    const std::string page = withPages[example + ".svg"];
    // rfind with position 0 tests only for the "<?xml" prefix.
    EXPECT_EQ(page.rfind("<?xml", 0), 0u) << example;
    // With the page removed, the folder must equal the plain run's, so --svg adds the page and
    // changes nothing else.
    withPages.erase(example + ".svg");
    EXPECT_EQ(withPages, filesIn(plain)) << example;

    TempFolder rendered;
    const auto subcommand =
        runWithArguments(rendered, {"svg", pages.name(example + ".plt"), "-o", "out"});
    ASSERT_EQ(subcommand.status, 0) << subcommand.errors;
    // The subcommand prints each page's path under the -o folder, one per line.
    EXPECT_EQ(subcommand.out, "out/" + example + ".svg\n");
    EXPECT_EQ(readFile(rendered.name("out/" + example + ".svg")), page) << example;
  }
}

// The page of a plot file left open when the replies run out is still written.
TEST(CommandLine, SvgPageOfAnOpenPlotFileAfterAnEarlyEnd) {
  TempFolder folder;
  const std::string replies = readFile(std::string(LENS_EXAMPLES) + "/faces-graph.txt");
  // Stop after the first curve: the plot file is still open.
  folder.file("short.txt", replies.substr(0, replies.find("2            plot menu: 2")));
  const auto run = runWithArguments(folder, {"--svg", "--replies", "short.txt"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("end of the reply file"), std::string::npos) << run.errors;
  EXPECT_NE(readFile(folder.name("faces-graph.svg")).find("Feed side"), std::string::npos);
}

TEST(CommandLine, SvgSubcommandGoesOnAfterAFileItCannotRead) {
  TempFolder folder;
  folder.file("a.plt", "IN;SP1;PD;PA 100,100;CI 50;");
  const auto run = runWithArguments(folder, {"svg", "missing.plt", "a.plt"});
  // Status 2 because one file could not be read, but a.plt is still turned into a.svg. Its CI
  // command is reported as skipped on a second line.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "a.svg\n");
  EXPECT_EQ(run.errors,
            "lensdesign: cannot read plot file 'missing.plt': No such file or directory\n"
            "lensdesign: a.plt: skipped 1 'CI' command (not drawn)\n");
  EXPECT_TRUE(fs::exists(folder.name("a.svg")));
}

TEST(CommandLine, SessionPagesPassXmllintAndRender) {
  LENS_REQUIRE_SVG_TOOLS();
  for (const std::string example : {"first-lens", "faces-graph"}) {
    TempFolder folder;
    folder.file(example + ".txt", readFile(std::string(LENS_EXAMPLES) + "/" + example + ".txt"));
    ASSERT_EQ(runWithArguments(folder, {"--svg", "--replies", example + ".txt"}).status, 0);
    EXPECT_TRUE(lenstest::wellFormedXml(folder.name(example + ".svg"))) << example;
    EXPECT_TRUE(lenstest::renderSvg(folder.name(example + ".svg"), folder.name("page.png"), 50)) << example;
  }
}

}  // namespace
