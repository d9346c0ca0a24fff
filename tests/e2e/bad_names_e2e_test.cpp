// Bad replies and bad file names in reply-file mode: the status, the one-line
// message and what is left on disk. At the console a refused name is asked
// for again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_program.h"

namespace {

using lenstest::readFile;
using lenstest::runProgram;
using lenstest::runWithReplyFile;
using lenstest::TempFolder;

// Replies that follow the output file name and take the program through one design: the expected
// messages below show that the third reply is the lens dielectric constant (2.56) and the fourth
// is the lens radius and the edge distance from the feed.
const std::string FIRST_DESIGN = "1\n2.56\n10 10\n1\n1\n1\n";

// One refused run: the reply file's text, the exact standard error it must produce, and optionally
// a file that must survive holding a given text.
struct BadCase {
  const char* what;
  std::string replies;      // the reply file
  std::string message;      // the whole standard error
  const char* leftFile;     // a file that must exist afterwards ("" = none)
  // An empty text still passes, because find("") returns 0, so "" only checks that the file
  // exists.
  std::string leftHolds;    // text it must hold
};

// Every case must end with status 2 and the exact one-line message, and must leave any named file
// behind with what was written before the stop.
TEST(BadReplyFile, EachBadReplyOrNameStopsWithItsMessageAndKeepsTheFiles) {
  // A line the output file holds once the dielectric constant has been written. Finding it after a
  // later stop shows the earlier output was kept.
  const std::string table = " Lens Dielectric Constant:         2.560";
  // The NUL cases build their strings with an explicit length so the embedded NUL is kept. In
  // "2.5\0" "6" the split literal stops \0 and 6 from being read as one octal escape. The messages
  // show the NUL as \x00.
  const BadCase cases[] = {
      {"reply file named as the output file", "replies.txt\n",
       "lensdesign: replies.txt line 1: 'replies.txt' is the reply file; the output file must be "
       "another file (channel 66)\n",
       "replies.txt", "replies.txt\n"},
      {"the same file spelled another way", "./sub/../replies.txt\n",
       "lensdesign: replies.txt line 1: './sub/../replies.txt' is the reply file; the output "
       "file must be another file (channel 66)\n",
       "replies.txt", "./sub/../replies.txt\n"},
      {"output file named as the tor file", "lens.out\n" + FIRST_DESIGN + "y\nlens.out\n",
       "lensdesign: replies.txt line 9: 'lens.out' is the output file; the tor file must be "
       "another file (channel 43)\n",
       "lens.out", table},
      {"1e39", "lens.out\n1\n1e39\n",
       "lensdesign: replies.txt line 3: '1e39' is beyond the largest real (the lens dielectric "
       "constant) (channel 50)\n",
       "lens.out", ""},
      {"-1e39", "lens.out\n1\n2.56\n-1e39 10\n",
       "lensdesign: replies.txt line 4: '-1e39' is beyond the largest real (the lens radius and "
       "the edge distance from the feed) (channel 50)\n",
       "lens.out", table},
      {"1e-50", "lens.out\n1\n1e-50\n",
       "lensdesign: replies.txt line 3: '1e-50' is too small to be told from 0 (the lens "
       "dielectric constant) (channel 50)\n",
       "lens.out", ""},
      {"a NUL in a number", std::string("lens.out\n1\n2.5\0" "6\n", 16),
       "lensdesign: replies.txt line 3: '2.5\\x006' is not a number (the lens dielectric "
       "constant) (channel 50)\n",
       "lens.out", ""},
      {"a NUL in a file name", std::string("a\0b.out\n1\n", 10),
       "lensdesign: replies.txt line 1: the name 'a\\x00b.out' holds a control character; the "
       "output file needs another name (channel 66)\n",
       "", ""},
      {"a directory as the output file", "folder\n",
       "lensdesign: replies.txt line 1: cannot open the output file 'folder' for writing: Is a "
       "directory (channel 66)\n",
       "", ""},
      {"a full disk under the output file", "/dev/full\n" + FIRST_DESIGN + "n\n0\nn\nn\n",
       "lensdesign: input/output error: cannot write the output file '/dev/full': No space left "
       "on device (channel 66)\n",
       "", ""},
  };
  // A fresh folder per case, so no case sees files another case wrote.
  for (const auto& c : cases) {
    TempFolder folder;
    // The target of the directory case, where opening 'folder' for writing fails with "Is a
    // directory".
    std::filesystem::create_directories(folder.path() / "folder");
    // Needed by the './sub/../replies.txt' case: that path resolves to the reply file only when
    // sub exists, so the refusal shows the names are compared as files and not as text.
    std::filesystem::create_directories(folder.path() / "sub");
    // The expected messages name the reply file replies.txt.
    const auto run = runWithReplyFile(folder, c.replies);
    // Status 2 for every case, whether a name is refused, a number is out of range or a write
    // fails.
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_EQ(run.errors, c.message) << c.what;
    // An empty leftFile ("" with a NUL first character) skips the check.
    if (*c.leftFile) {
      ASSERT_TRUE(std::filesystem::exists(folder.path() / c.leftFile)) << c.what;
      EXPECT_NE(readFile(folder.name(c.leftFile)).find(c.leftHolds), std::string::npos)
          << c.what;
    }
    // Nothing but the reply file, the console captures and the named files.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "a")) << c.what;
  }
}

TEST(BadReplyFile, TheSameFileUnderASymbolicLinkIsRefusedButDevNullMayTakeTwoRoles) {
  {
    TempFolder folder;
    // The link is dangling when it is made and points at the output file once the program creates
    // lens.out, so the plot file named alias.plt is the same file under another name.
    std::filesystem::create_symlink("lens.out", folder.path() / "alias.plt");
    const auto run = runWithReplyFile(folder, "lens.out\n" + FIRST_DESIGN + "n\n3\nalias.plt\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("'alias.plt' is the output file; the plot file must be another"),
              std::string::npos)
        << run.errors;
    // The output file keeps what the design wrote before the plot file name was refused.
    EXPECT_NE(readFile(folder.name("lens.out")).find(" Center Thickness:"), std::string::npos);
  }
  {
    TempFolder folder;
    // /dev/null is given both as the output file and, after the "y" reply, as the tor file. This
    // is the role the lens.out case above refuses, yet here the run must end with status 0.
    const auto run = runWithReplyFile(folder, "/dev/null\n" + FIRST_DESIGN +
                                                  "y\n/dev/null\n100\n3\n0\n0\n0\n0\n0\n0\n0\n"
                                                  "0\nn\nn\n");
    EXPECT_EQ(run.status, 0) << run.errors;
  }
}

// At the console a refused name does not end the run: the prompt comes again until a usable name
// is typed.
TEST(ConsoleNames, ARefusedNameIsAskedForAgain) {
  TempFolder folder;
  folder.file("keep.txt", "precious\n");
  // After the first reply, three names are refused in turn: the console input itself, a name
  // holding the control byte 0x01, and an empty line. Then lens.out is accepted and the design
  // goes on.
  const auto run = runProgram(
      folder, std::string("0\nconsole-input.txt\nbad\x01name\n\nlens.out\n") + FIRST_DESIGN +
                  "n\n0\nn\nn\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  // Each refusal message is checked together with the prompt that follows it, which shows the name
  // was asked for again.
  EXPECT_NE(run.out.find(" 'console-input.txt' is the console input; the output file must "
                             "be another file\n Enter output file name "),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(" the name 'bad\\x01name' holds a control character; the output "
                             "file needs another name\n Enter output file name "),
            std::string::npos);
  EXPECT_NE(run.out.find(" the output file needs a name\n Enter output file name "),
            std::string::npos);
  // The output must match the fixture byte for byte, so the refused names left no trace in it.
  EXPECT_EQ(readFile(folder.name("lens.out")),
            readFile(std::string(LENS_FIXTURES) + "/e2e/first_design.out"));
}

}  // namespace
