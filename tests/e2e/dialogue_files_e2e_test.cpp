// The dialogue writes no file but the one named: a name longer than its
// question keeps is refused (at the console asked again, in a reply file the
// run stops at its line), a file that cannot be opened at the console is
// asked for again, a byte-order mark opening a reply file is skipped, and a
// yes/no answer at the console must start with one of the letters.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "run_program.h"

namespace {

using lenstest::readFile;
using lenstest::runProgram;
using lenstest::runWithReplyFile;
using lenstest::TempFolder;

const std::string FIRST_DESIGN = "1\n2.56\n10 10\n1\n1\n1\n";
// After the design: no tor file, no plot, no aperture analysis, no other design.
const std::string NOTHING_MORE = "n\n0\nn\nn\n";
const std::string NAME_81 = std::string(77, 'a') + ".out";
const std::string NAME_70 = std::string(66, 'b') + ".out";

// The files a run left in its folder, besides the console captures and the reply file.
std::set<std::string> filesLeft(const TempFolder& folder) {
  const std::set<std::string> harness = {"console-input.txt", "console-output.txt",
                                         "console-errors.txt", "replies.txt", "sub"};
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    if (!harness.count(name)) left.insert(name);
  }
  return left;
}

struct Case {
  const char* what;
  bool replyFile;             // the lines are a reply file, else typed at the console
  std::string lines;
  int status;
  std::string shown;          // on the console (status 0) or the whole standard error
  std::set<std::string> files;
  bool firstDesignOut;        // lens.out holds the worked example's output file
};

TEST(DialogueFiles, EachNameIsWrittenAsGivenOrRefused) {
  const std::string yesNo = " is neither yes nor no (y, s, d or j for yes, n for no); please "
                            "answer again\n";
  const Case cases[] = {
      {"a missing folder for the output file", false,
       "no-folder/lens.out\nlens.out\n" + FIRST_DESIGN + NOTHING_MORE, 0,
       " cannot open the output file 'no-folder/lens.out' for writing: No such file or "
       "directory\n Enter output file name ",
       {"lens.out"}, true},
      {"a folder as the output file", false, "sub\nlens.out\n" + FIRST_DESIGN + NOTHING_MORE, 0,
       " cannot open the output file 'sub' for writing: Is a directory\n Enter output file name ",
       {"lens.out"}, true},
      {"an 81-character name at the console", false,
       NAME_81 + "\nlens.out\n" + FIRST_DESIGN + NOTHING_MORE, 0,
       " the name '" + NAME_81 + "' has 81 characters; the output file needs a name of at most "
       "70\n Enter output file name ",
       {"lens.out"}, true},
      {"maybe, then no, at the tor question", false,
       "lens.out\n" + FIRST_DESIGN + "maybe\nn\n0\nn\nn\n", 0,
       " Write CHAMP tor file of design? \n 'maybe'" + yesNo + " Write CHAMP tor file of design? \n",
       {"lens.out"}, true},
      {"ok, then no, at the last question", false,
       "lens.out\n" + FIRST_DESIGN + "n\n0\nn\nok\nn\n", 0,
       " Try Another Design?  'ok'" + yesNo + " Try Another Design? ", {"lens.out"}, true},
      {"a byte-order mark opening the reply file", true,
       "\xEF\xBB\xBFlens.out\n" + FIRST_DESIGN + NOTHING_MORE, 0, "", {"lens.out"}, true},
      {"an 81-character name in the reply file", true, NAME_81 + "\n" + FIRST_DESIGN, 2,
       "lensdesign: replies.txt line 1: the name '" + NAME_81 + "' has 81 characters; the "
       "output file needs a name of at most 70 (channel 66)\n",
       {}, false},
      {"70 characters and trailing blanks", true,
       NAME_70 + "          \n" + FIRST_DESIGN + NOTHING_MORE, 0, "", {NAME_70}, false},
      {"a 41-character picture file", true,
       "lens.out\n" + FIRST_DESIGN + "n\n3\n" + std::string(37, 'p') + ".plt\n", 2,
       "lensdesign: replies.txt line 10: the name '" + std::string(37, 'p') + ".plt' has 41 "
       "characters; the plot file needs a name of at most 40 (channel 13)\n",
       {"lens.out"}, false},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "sub");
    const auto run = c.replyFile ? runWithReplyFile(folder, c.lines)
                                 : runProgram(folder, "0\n" + c.lines);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.errors;
    if (c.status == 0) {
      EXPECT_EQ(run.errors, "") << c.what;
      EXPECT_NE(run.out.find(c.shown), std::string::npos) << c.what << "\n" << run.out;
    } else {
      EXPECT_EQ(run.errors, c.shown) << c.what;
    }
    EXPECT_EQ(filesLeft(folder), c.files) << c.what;
    if (c.firstDesignOut) {
      EXPECT_EQ(readFile(folder.name("lens.out")),
                readFile(std::string(LENS_FIXTURES) + "/e2e/first_design.out"))
          << c.what;
    }
  }
}

}  // namespace
