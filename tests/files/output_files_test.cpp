// The subcommands' output files: one file, one role; whole or untouched
// after a failure, a throw or an interrupt; nothing left behind.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/output_files.h"
#include "files/stop_signals.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using lenstest::readFile;
using lenstest::TempFolder;
using files::Content;

std::set<std::string> namesIn(const TempFolder& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path())) names.insert(entry.path().filename().string());
  return names;
}

// Runs `body` with a fresh OutputFiles and returns the status it stopped with (0 if none).
int statusOf(const std::function<void(files::OutputFiles&)>& body) {
  std::ostringstream console, errors;
  try {
    files::OutputFiles files(console, errors);
    body(files);
  } catch (const files::StopRun& stop) {
    files::clearStopSignal();
    return stop.status();
  }
  return 0;
}

TEST(OutputFiles, OneFileOneRole) {
  TempFolder folder;
  const std::string x = folder.file("x", "old");
  fs::create_directory(folder.name("sub"));
  fs::create_symlink(x, folder.name("link"));
  fs::create_symlink(folder.name("new"), folder.name("dangling"));
  fs::create_hard_link(x, folder.name("hard"));
  struct Case {
    std::string first, second;
    Content secondContent;
    bool secondIsInput;
    int status;
  };
  const std::string d = folder.path().string() + "/";
  const Case cases[] = {
      {d + "x", d + "x", Content::Text, false, 64},
      {d + "x", d + "./x", Content::Text, false, 64},
      {d + "x", d + "sub/../x", Content::Text, false, 64},
      {d + "x", d + "link", Content::Text, false, 64},
      {d + "x", d + "hard", Content::Text, false, 64},
      {d + "new", d + "dangling", Content::Text, false, 64},  // not there yet: by the path it leads to
      {d + "new", d + "sub/../new", Content::Text, false, 64},
      {d + "x", d + "link", Content::Text, true, 64},          // an input that is an output
      {d + "y", d + "x", Content::Text, false, 0},
      {"-", "-", Content::Text, false, 64},
      {d + "y", "-", Content::Binary, false, 64},
      {d + "y", "-", Content::Text, false, 0},
      {"/dev/null", "/dev/null", Content::Binary, false, 0},  // devices may take two roles
  };
  for (const Case& c : cases) {
    const int status = statusOf([&](files::OutputFiles& files) {
      files.claim("the first file", c.first, Content::Text);
      if (c.secondIsInput) {
        files.claimInput("a file to read", c.second);
      } else {
        files.claim("the second file", c.second, c.secondContent);
      }
    });
    EXPECT_EQ(status, c.status) << c.first << " then " << c.second;
  }
  EXPECT_EQ(readFile(x), "old");
  EXPECT_EQ(namesIn(folder), (std::set<std::string>{"x", "sub", "link", "dangling", "hard"}));
}

TEST(OutputFiles, RefusalNamesBothRoles) {
  TempFolder folder;
  std::ostringstream console, errors;
  files::OutputFiles files(console, errors);
  files.claim("the file of --csv", folder.name("x"), Content::Text);
  try {
    files.claim("the file of --stl", folder.path().string() + "/./x", Content::Binary);
    FAIL();
  } catch (const files::OutputRefusal& refusal) {
    EXPECT_EQ(std::string(refusal.what()),
              "'" + folder.path().string() + "/./x' is the file of --csv and the file of --stl; one file takes one role");
  }
}

// Every way a run can end early leaves the files as they were and no
// temporary file; a completed run replaces them, keeping their permissions.
TEST(OutputFiles, WholeOrUntouched) {
  struct Case {
    const char* name;
    std::function<void(std::ostream&)> secondRender;
    int status;
  };
  const std::string block(100000, 'n');
  const Case cases[] = {
      {"renderer throws", [&](std::ostream& out) { out << block; throw files::StopRun(2, "failed"); }, 2},
      {"interrupt while writing", [&](std::ostream& out) { out << block; std::raise(SIGINT); out << block; }, 130},
      {"terminated while writing", [&](std::ostream& out) { out << block; std::raise(SIGTERM); out << block; }, 143},
      {"hung up while writing", [&](std::ostream& out) { out << block; std::raise(SIGHUP); out << block; }, 129},
      {"completed", [&](std::ostream& out) { out << block; }, 0},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.file("a.csv", "old table");
    folder.file("b.stl", "old solid");
    ::chmod(folder.name("a.csv").c_str(), 0640);
    const int status = statusOf([&](files::OutputFiles& files) {
      files.claim("A", folder.name("a.csv"), Content::Text);
      files.claim("B", folder.name("b.stl"), Content::Binary);
      files.write("A", [&](std::ostream& out) { out << "new table"; });
      files.write("B", c.secondRender);
      files.commit();
    });
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"a.csv", "b.stl"})) << c.name;
    EXPECT_EQ(readFile(folder.name("a.csv")), c.status == 0 ? "new table" : "old table") << c.name;
    EXPECT_EQ(readFile(folder.name("b.stl")), c.status == 0 ? block : "old solid") << c.name;
    struct stat status_ {};
    ::stat(folder.name("a.csv").c_str(), &status_);
    EXPECT_EQ(status_.st_mode & 0777, 0640u) << c.name;
  }
}

// A second interrupt, of the same kind or another, ends the program at once
// by that signal; its temporary files go first.
TEST(OutputFiles, ASecondInterruptRemovesTheTemporaryFiles) {
  const std::pair<int, int> signalPairs[] = {{SIGINT, SIGINT}, {SIGINT, SIGTERM}, {SIGTERM, SIGHUP}};
  for (const auto& [first, second] : signalPairs) {
    TempFolder folder;
    folder.file("a.csv", "old");
    const pid_t child = ::fork();
    if (child == 0) {
      std::ostringstream console, errors;
      files::OutputFiles files(console, errors);
      files.claim("A", folder.name("a.csv"), Content::Text);
      files.claim("B", folder.name("b.csv"), Content::Text);
      files.write("A", [](std::ostream& out) { out << "new"; });
      files.writeAtPath("B", [&](const std::string& path) {
        std::ofstream(path) << "half";
        std::raise(first);
        std::raise(second);
        return std::string();
      });
      ::_exit(0);  // not reached
    }
    int raw = 0;
    ::waitpid(child, &raw, 0);
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == second) << first << " then " << second;
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"a.csv"}) << first << " then " << second;
    EXPECT_EQ(readFile(folder.name("a.csv")), "old");
  }
}

// Claiming makes no file: a run killed during its work, which may not remove
// anything, leaves the folder as it was. An output being written is an
// unnamed file until its commit, where the file system has them.
TEST(OutputFiles, ARunKilledBeforeItsCommitLeavesNothing) {
  struct Case {
    const char* name;
    bool startWriting;
  };
  for (const Case c : {Case{"claimed", false}, Case{"writing", true}}) {
    TempFolder folder;
    folder.file("a.csv", "old");
    const int probe = ::open(folder.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe >= 0) ::close(probe);
    if (c.startWriting && probe < 0) continue;  // named temporary files here: nothing to check
    const pid_t child = ::fork();
    if (child == 0) {
      std::ostringstream console, errors;
      files::OutputFiles files(console, errors);
      files.claim("A", folder.name("a.csv"), Content::Text);
      files.claim("B", folder.name("b.csv"), Content::Text);
      if (c.startWriting) files.stream("B") << std::string(100000, 'b');
      std::raise(SIGKILL);
    }
    int raw = 0;
    ::waitpid(child, &raw, 0);
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGKILL) << c.name;
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"a.csv"}) << c.name;
  }
}

// A rename that fails after others were done: the message says which files
// were written, and nothing is left behind.
TEST(OutputFiles, ARenameFailingPartWayNamesTheFilesWritten) {
  TempFolder folder;
  std::ostringstream console, errors;
  files::OutputFiles files(console, errors);
  files.claim("A", folder.name("a.csv"), Content::Text);
  files.claim("B", folder.name("b.csv"), Content::Text);
  files.write("A", [](std::ostream& out) { out << "a"; });
  files.write("B", [](std::ostream& out) { out << "b"; });
  fs::create_directory(folder.name("b.csv"));  // the target became a folder meanwhile
  try {
    files.commit();
    FAIL();
  } catch (const files::StopRun& stop) {
    EXPECT_EQ(stop.status(), 2);
    EXPECT_EQ(std::string(stop.what()), "cannot write '" + folder.name("b.csv") +
                                            "': Is a directory; already written: '" + folder.name("a.csv") + "'");
  }
  EXPECT_EQ(readFile(folder.name("a.csv")), "a");
  EXPECT_EQ(namesIn(folder), (std::set<std::string>{"a.csv", "b.csv"}));
}

// A symbolic link in a sticky folder open to everyone is followed only where
// the kernel's protection would follow it: owned by the user or by the
// folder's owner. Needs root to give the folder and the link other owners.
TEST(OutputFiles, ALinkPlantedInAStickyFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to other users";
  struct Case {
    const char* name;
    mode_t folderMode;
    uid_t linkOwner;
    int status;
  };
  const uid_t folderOwner = 65534, stranger = 65533;
  const Case cases[] = {
      {"planted", 01777, stranger, 2},
      {"the folder owner's", 01777, folderOwner, 0},
      {"mine", 01777, 0, 0},
      {"not sticky", 0777, stranger, 0},
      {"sticky, not open to everyone", 01775, stranger, 0},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string shared = folder.name("shared");
    fs::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), folderOwner, folderOwner), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
    const std::string victim = folder.file("victim", "precious");
    fs::create_symlink(victim, shared + "/out.csv");
    ASSERT_EQ(::lchown((shared + "/out.csv").c_str(), c.linkOwner, c.linkOwner), 0);
    const int status = statusOf([&](files::OutputFiles& files) {
      files.claim("A", shared + "/out.csv", Content::Text);
      files.write("A", [](std::ostream& out) { out << "written"; });
      files.commit();
    });
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(readFile(victim), c.status == 0 ? "written" : "precious") << c.name;
  }
}

TEST(OutputFiles, AMissingFolderIsFoundWhenClaimed) {
  TempFolder folder;
  std::ostringstream console, errors;
  files::OutputFiles files(console, errors);
  try {
    files.claim("A", folder.name("no-such-folder/a.csv"), Content::Text);
    FAIL();
  } catch (const files::StopRun& stop) {
    EXPECT_EQ(stop.status(), 2);
    EXPECT_EQ(std::string(stop.what()),
              "cannot write '" + folder.name("no-such-folder/a.csv") + "': No such file or directory");
  }
}

// A library that writes a file by name gets the temporary path; a failure
// it reports names the file.
TEST(OutputFiles, WrittenByPath) {
  TempFolder folder;
  folder.file("a.step", "old");
  EXPECT_EQ(statusOf([&](files::OutputFiles& files) {
              files.claim("A", folder.name("a.step"), Content::Binary);
              files.writeAtPath("A", [](const std::string& path) {
                EXPECT_NE(path.find("/.a.step."), std::string::npos) << path;
                std::ofstream(path) << "solid";
                return std::string();
              });
              files.commit();
            }),
            0);
  EXPECT_EQ(readFile(folder.name("a.step")), "solid");
  EXPECT_EQ(statusOf([&](files::OutputFiles& files) {
              files.claim("A", folder.name("a.step"), Content::Binary);
              files.writeAtPath("A", [](const std::string& path) {
                std::ofstream(path) << "half";
                return std::string("the writer failed");
              });
            }),
            2);
  EXPECT_EQ(readFile(folder.name("a.step")), "solid");
  EXPECT_EQ(namesIn(folder), std::set<std::string>{"a.step"});
}

// A sweep keeps the rows finished when interrupted: the stream goes on, the
// command sees the signal, completes the file and commits it.
TEST(OutputFiles, ASweepCompletesItsRowsOnAStop) {
  TempFolder folder;
  std::ostringstream console, errors;
  int rows = 0;
  {
    files::OutputFiles files(console, errors);
    files.finishOutputsOnStop();
    files.claim("A", folder.name("sweep.csv"), Content::Text);
    std::ostream& table = files.stream("A");
    table << "row\n";
    for (; rows < 1000 && files.stopSignal() == 0; ++rows) {
      table << std::string(10000, 'r') << '\n';
      if (rows == 20) std::raise(SIGINT);
    }
    table << "end\n";
    files.commit();
    EXPECT_EQ(files.stopSignal(), SIGINT);
  }
  files::clearStopSignal();
  EXPECT_EQ(rows, 21);
  const std::string table = readFile(folder.name("sweep.csv"));
  EXPECT_EQ(table.size(), 4 + 21 * 10001 + 4u);
  EXPECT_EQ(table.substr(table.size() - 4), "end\n");
}

}  // namespace
