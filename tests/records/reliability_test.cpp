// The record layer against bad input: reals out of range, the console that
// asks again, reply-file places in messages, names refused by role or by
// their bytes, escaped messages, write failures with the system's reason and
// interrupts turned into a stop.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>

#include "files/messages.h"
#include "files/stop_signals.h"
#include "records/replies.h"
#include "string_console.h"
#include "temp_folder.h"

namespace {

using records::Channels;
using records::IoError;
using records::ReplyReader;

using recordstest::Console;

// Returns the message of an IoError thrown by the action, or an empty string when none is thrown;
// other exceptions pass through.
std::string errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const IoError& error) {
    return error.what();
  }
  return "";
}

TEST(RealReplies, OutOfRangeOrRoundingToZeroIsUnreadableFromAReplyFile) {
  struct Case {
    const char* reply;
    const char* reason;  // empty: accepted
    float value;
  };
  // Values past the largest float are refused, whatever the exponent letter, and so are nonzero
  // values too small to tell from 0. The float limits themselves, and zero with any exponent, are
  // accepted.
  const Case cases[] = {
      {"1e39", "'1e39' is beyond the largest real", 0},
      {"-1e39", "'-1e39' is beyond the largest real", 0},
      {"1d99999", "'1d99999' is beyond the largest real", 0},
      {"1e-50", "'1e-50' is too small to be told from 0", 0},
      {"-0.00000000000000000000000000000000000000000000000001",
       "'-0.00000000000000000000000000000000000000000000000001' is too small to be told from 0", 0},
      {"3.4028235e38", "", 3.4028235e38f},  // the largest real itself
      {"1e-45", "", 1e-45f},                // the smallest subnormal
      {"0e99999", "", 0.0f},                // zero is zero in any notation
      {"0.000", "", 0.0f},
  };
  for (const auto& c : cases) {
    // Each case gets fresh files, channels and reader, so one refusal cannot affect the next.
    lenstest::TempFolder folder;
    std::istringstream in;
    std::ostringstream out;
    Channels channels(in, out);
    ReplyReader replies(channels);
    channels.openRead(records::REPLY_FILE, folder.file("r.txt", std::string(c.reply) + "\n"));
    replies.useReplyFile();
    // The expected message describes the question this prompt asks.
    channels.prompt(records::CONSOLE_OUT, " Enter edge thickness along ray ");
    // -7 is a sentinel: a refused reply must leave it untouched.
    float value = -7;
    const std::string error = errorOf([&] { replies.values(value); });
    if (*c.reason) {
      EXPECT_EQ(error, folder.name("r.txt") + " line 1: " + c.reason +
                           " (the edge thickness along the ray) (channel 50)");
      EXPECT_EQ(value, -7.0f) << "a refused reply leaves the variable";
    } else {
      EXPECT_EQ(error, "") << c.reply;
      EXPECT_EQ(value, c.value) << c.reply;
    }
  }
}

TEST(ConsoleReplies, AnUnreadableReplyIsExplainedAndAskedAgain) {
  // The first two lines each hold a value that is not a whole number for n. So each is explained
  // and the prompt repeated; only '4 5' is taken.
  Console console("1 abc\n1 1.5\n4 5\n");
  console.channels.prompt(records::CONSOLE_OUT, " Enter Lens Radius, Edge Dist. from Feed ");
  float r = 0;
  int32_t n = 0;
  console.replies.values(r, n);
  EXPECT_EQ(r, 4.0f);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(console.out.str(),
            " Enter Lens Radius, Edge Dist. from Feed "
            " 'abc' is not a whole number (the lens radius and the edge distance from the feed);"
            " please answer again\n"
            " Enter Lens Radius, Edge Dist. from Feed "
            " '1.5' is not a whole number (the lens radius and the edge distance from the feed);"
            " please answer again\n"
            " Enter Lens Radius, Edge Dist. from Feed ");
}

TEST(ConsoleReplies, ARefusedReplyLeavesEveryVariableAsItWas) {
  // 'abc' cannot be read as a real, so the whole first line is refused, the 1 included. On the
  // second line, the empty field keeps a, 2 goes to b and the slash ends the reply, keeping c.
  Console console("1,,abc\n,2,/\n");
  float a = 7, b = 8, c = 9;
  console.replies.values(a, b, c);
  EXPECT_EQ(a, 7.0f) << "the first value of the refused reply is not kept";
  EXPECT_EQ(b, 2.0f);
  EXPECT_EQ(c, 9.0f);
}

TEST(ConsoleReplies, ValuesBeyondTheQuestionAreNamed) {
  struct Case {
    const char* typed;
    const char* said;
  };
  // Extra values are named on the console. A slash or a trailing comma ends the reply without
  // notice, and an escape byte is shown escaped rather than sent to the terminal as it is.
  const Case cases[] = {
      {"2,56\n", " Read 2; ignored: 56\n"},
      {"2 56 7\n", " Read 2; ignored: 56 7\n"},
      {"2 /\n", ""},
      {"2 ,\n", ""},
      {"2\n", ""},
      {"2 \x1b[31m\n", " Read 2; ignored: \\x1b[31m\n"},
  };
  for (const auto& c : cases) {
    Console console(c.typed);
    int32_t value = 0;
    console.replies.values(value);
    EXPECT_EQ(value, 2) << c.typed;
    EXPECT_EQ(console.out.str(), c.said) << c.typed;
  }
}

TEST(Messages, EveryByteIsShownAndNoneIsDropped) {
  // NUL, tab, DEL and non-ASCII bytes come out as \x followed by two hex digits, and a backslash
  // as two backslashes.
  EXPECT_EQ(text::escaped(std::string("a\0b", 3)), "a\\x00b");
  EXPECT_EQ(text::escaped("tab\there\\ \x7f\xc3\xa9"), "tab\\x09here\\\\ \\x7f\\xc3\\xa9");
  // The length 8 is given because the literal holds a NUL that would otherwise end the string. The
  // refused reply is asked again, and then the console input runs out.
  Console console(std::string("12\0" "34 \x07\n", 8));
  int32_t value = 0;
  const std::string error = errorOf([&] { console.replies.values(value); });
  EXPECT_NE(console.out.str().find("'12\\x0034' is not a whole number"), std::string::npos)
      << console.out.str();
  EXPECT_NE(error.find("end of console input"), std::string::npos);
}

TEST(Roles, OneFileTakesOneRoleHoweverItIsNamed) {
  lenstest::TempFolder folder;
  // sub must exist for 'sub/../lens.out' to resolve to lens.out.
  std::filesystem::create_directories(folder.path() / "sub");
  std::istringstream in;
  std::ostringstream out;
  Channels channels(in, out);
  channels.openRead(records::REPLY_FILE, folder.file("replies.txt", "x\n"));
  channels.openWrite(records::OUTPUT_FILE, folder.name("lens.out"));
  std::filesystem::create_hard_link(folder.path() / "lens.out", folder.path() / "hard.plt");
  // The reply file by its own name, the output file through a longer path, and a hard link to the
  // output file each name a file already in a role. Each is refused as the tor file.
  const std::string clashes[] = {folder.name("replies.txt"), folder.name("sub/../lens.out"),
                                 folder.name("hard.plt")};
  for (const auto& name : clashes) {
    const std::string error = errorOf([&] { channels.openWrite(records::TOR_FILE, name); });
    EXPECT_NE(error.find("; the tor file must be another file (channel 43)"), std::string::npos)
        << error;
  }
  EXPECT_EQ(lenstest::readFile(folder.name("replies.txt")), "x\n") << "never truncated";
  // Reopening a channel on its own file is no clash.
  EXPECT_NO_THROW(channels.openWrite(records::OUTPUT_FILE, folder.name("lens.out")));
  // /dev/null may serve two roles at once.
  EXPECT_NO_THROW(channels.openWrite(records::PLOT_FILE, "/dev/null"));
  EXPECT_NO_THROW(channels.openWrite(records::TOR_FILE, "/dev/null"));
}

TEST(Roles, TheConsoleAsksARefusedNameAgainFromItsQuestion) {
  lenstest::TempFolder folder;
  const std::string taken = folder.name("lens.out");
  // The first reply holds a tab and is refused for its control character. The second names the
  // plot file, which is then created.
  Console console(std::string("bad\tname\n") + folder.name("pic.plt") + "\n");
  console.channels.openWrite(records::OUTPUT_FILE, taken);
  console.channels.prompt(records::CONSOLE_OUT, " Picture of lens design; Enter plot file ");
  // At the console the taken name is not thrown but refused, and the question is asked again.
  console.channels.openWrite(records::PLOT_FILE, taken);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "pic.plt"));
  const std::string shown = console.out.str();
  EXPECT_NE(shown.find(" is the output file; the plot file must be another file\n"
                       " Picture of lens design; Enter plot file "
                       " the name 'bad\\x09name' holds a control character"),
            std::string::npos)
      << shown;
}

TEST(WriteFailures, TheSystemsReasonAndTheFileAreNamed) {
  lenstest::TempFolder folder;
  std::istringstream in;
  std::ostringstream out;
  Channels channels(in, out);
  // The reason texts here are the C library's messages for opening a directory and for writing to
  // a full device.
  EXPECT_EQ(errorOf([&] { channels.openWrite(records::TOR_FILE, folder.path().string()); }),
            "cannot open the tor file '" + folder.path().string() +
                "' for writing: Is a directory (channel 43)");
  // /dev/full opens but fails writes for lack of space. The failure surfaces at the next prompt,
  // not at the write itself, and channel 13 is the plot file.
  channels.openWrite(records::PLOT_FILE, "/dev/full");
  channels.write(records::PLOT_FILE, "SP1;");
  EXPECT_EQ(errorOf([&] { channels.prompt(records::CONSOLE_OUT, " Enter pen "); }),
            "cannot write the plot file '/dev/full': No space left on device (channel 13)")
      << "reported before the next question, not only at the end";
}

TEST(WriteFailures, TheFileOutputCapStopsAtTheWriteBeyondIt) {
  lenstest::TempFolder folder;
  std::istringstream in;
  std::ostringstream out;
  Channels channels(in, out);
  // With a cap of 10, '123456789' and its newline fill it exactly, so one more byte is refused
  // with the system's 'File too large' text.
  channels.limitFileOutput(10);
  channels.openWrite(records::OUTPUT_FILE, folder.name("lens.out"));
  channels.write(records::OUTPUT_FILE, "123456789");
  EXPECT_NE(errorOf([&] { channels.write(records::OUTPUT_FILE, "x"); }).find("File too large"),
            std::string::npos);
}

TEST(Interrupt, ANotedSignalStopsTheNextWriteWithItsStatus) {
  // installStopSignals must come before raise; otherwise SIGTERM's default action would end the
  // test process.
  files::installStopSignals();
  lenstest::TempFolder folder;
  std::istringstream in;
  std::ostringstream out;
  Channels channels(in, out);
  channels.openWrite(records::OUTPUT_FILE, folder.name("lens.out"));
  channels.write(records::OUTPUT_FILE, "kept");
  std::raise(SIGTERM);
  try {
    channels.write(records::OUTPUT_FILE, "after");
    FAIL() << "no stop";
  } catch (const files::StopRun& stop) {
    // 143 is 128 plus SIGTERM's number 15, the usual exit status for a stop by that signal.
    EXPECT_EQ(stop.status(), 143);
    EXPECT_STREQ(stop.what(), "stopped by SIGTERM; every file keeps what was written before");
  }
  // Clears the noted signal, so that closeAll and later tests in this process are not stopped.
  files::clearStopSignal();
  EXPECT_EQ(channels.closeAll(), "");
  // The write made before the signal survives, and the one after it never reaches the file.
  EXPECT_EQ(lenstest::readFile(folder.name("lens.out")), "kept\n");
}

}  // namespace
