/*
 * Checks replies read from a reply file instead of the console. The ReplyReader echoes each
 * free-form and yes/no reply to the console output, but not replies read quietly. The end of the
 * file stops reading with an IoError that names the reply-file channel. Channels also name their
 * channel when a file cannot be opened or when a write goes to a file that was never opened.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "records/replies.h"
#include "temp_folder.h"

namespace {

struct ReplyFileSession {
  lenstest::TempFolder folder;
  std::istringstream in;
  std::ostringstream out;
  records::Channels channels{in, out};
  records::ReplyReader replies{channels};

  explicit ReplyFileSession(const std::string& replyLines) {
    channels.openRead(records::REPLY_FILE, folder.file("replies.txt", replyLines));
    replies.useReplyFile();
  }
};

TEST(ReplyFileMode, EchoesFreeFormAndYesNoRepliesButNotQuietOnes) {
  ReplyFileSession session("2.56\n10, 10\nyes\n-30 0 5\n");
  float epsilon = 0, r = 0, d = 0, s = 0, e = 0, inc = 0;
  int32_t answer = 0;
  session.replies.values(epsilon);
  session.replies.values(r, d);
  records::NYES(session.replies, answer);
  session.replies.valuesQuiet(s, e, inc);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(s, -30.0f);
  // The echo rewrites '10, 10' as ' 10 10' and writes the yes answer padded to 20 columns. The
  // quiet read adds nothing.
  EXPECT_EQ(session.out.str(), " 2.56\n 10 10\nyes                 \n");
}

TEST(ReplyFileMode, EndOfTheReplyFileStopsWithItsChannel) {
  ReplyFileSession session("1\n");
  int32_t first = 0, second = 0;
  session.replies.values(first);
  try {
    session.replies.values(second);
    FAIL() << "end of reply file not reported";
  } catch (const records::IoError& error) {
    EXPECT_EQ(error.channel(), records::REPLY_FILE);
  }
  EXPECT_EQ(session.out.str(), " 1\n") << "the replies read before stay echoed";
}

TEST(Channels, FileThatCannotBeOpenedNamesItsChannel) {
  std::istringstream in;
  std::ostringstream out;
  records::Channels channels(in, out);
  try {
    channels.openWrite(records::OUTPUT_FILE, "/nonexistent-folder/out.txt");
    FAIL();
  } catch (const records::IoError& error) {
    EXPECT_EQ(error.channel(), records::OUTPUT_FILE);
  }
  // TOR_FILE was never opened, so writing to it throws, while closing the unopened PLOT_FILE is
  // accepted.
  EXPECT_THROW(channels.write(records::TOR_FILE, "x"), records::IoError);
  EXPECT_NO_THROW(channels.close(records::PLOT_FILE));
}

}  // namespace
