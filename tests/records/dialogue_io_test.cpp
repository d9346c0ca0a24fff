// The dialogue object: one way to ask until a reply is accepted, and yes/no questions.
#include "records/dialogue_io.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

struct ConsoleDialogue {
  std::istringstream in;
  std::ostringstream out;
  records::Channels channels{in, out};
  records::ReplyReader replies{channels};
  records::DialogueIo io{channels, replies};

  explicit ConsoleDialogue(const std::string& lines) : in(lines) {}
};

TEST(AskUntilAccepted, AsksAgainWithTheRefusalsMessageOrNone) {
  ConsoleDialogue d("7\n-1\n3\n");
  int32_t value = 0;
  int asked = 0;
  d.io.askUntilAccepted(
      [&] {
        ++asked;
        d.channels.prompt(records::CONSOLE_OUT, " Enter a count ");
        d.replies.values(value);
      },
      [&] {
        if (value > 5) return records::askAgain(" At most 5");
        if (value < 0) return records::askAgain();
        return records::accepted();
      });
  EXPECT_EQ(value, 3);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(d.out.str(), " Enter a count  At most 5\n Enter a count  Enter a count ");
}

TEST(AskYes, PromptsOnTheSameLineAndAcceptsOnlyYes) {
  struct Case {
    const char* reply;
    bool yes;
  };
  for (const Case c : {Case{"yes", true}, Case{"no", false}, Case{"ok", false}, Case{"", false}}) {
    ConsoleDialogue d(std::string(c.reply) + "\n");
    EXPECT_EQ(d.io.askYes(" Plot? "), c.yes) << c.reply;
    EXPECT_EQ(d.out.str(), " Plot? ");
  }
}

}  // namespace
