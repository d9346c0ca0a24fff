// The dialogue object: one way to ask until a reply is accepted, and yes/no questions.
#include "records/dialogue_io.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Members are built in declaration order. So the streams exist before the Channels that take them,
// and the Channels exist before the reader and the DialogueIo built on them. Reordering these
// members would pass objects along before they are constructed.
struct ConsoleDialogue {
  std::istringstream in;
  std::ostringstream out;
  records::Channels channels{in, out};
  records::ReplyReader replies{channels};
  records::DialogueIo io{channels, replies};

  explicit ConsoleDialogue(const std::string& lines) : in(lines) {}
};

TEST(AskUntilAccepted, AsksAgainWithTheRefusalsMessageOrNone) {
  // 7 is refused with a message, -1 is refused with none, and 3 is accepted, so the question is
  // asked three times.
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
  // A refusal's message follows the prompt on the same line and ends that line. A refusal without
  // a message lets the next prompt follow straight on.
  EXPECT_EQ(d.out.str(), " Enter a count  At most 5\n Enter a count  Enter a count ");
}

// At the console an answer not led by a yes/no letter is asked again.
TEST(AskYes, PromptsOnTheSameLineAndAcceptsOnlyYes) {
  struct Case {
    const char* replies;
    bool yes;
    std::string shown;
  };
  // Each refused answer is followed by this explanation and the question again; in the 'ok' case,
  // 'n' then ends the dialogue with a no.
  const std::string again = " (y, s, d or j for yes, n for no); please answer again\n Plot? ";
  const Case cases[] = {
      {"yes\n", true, " Plot? "},
      {"no\n", false, " Plot? "},
      {"ok\nn\n", false, " Plot?  'ok' is neither yes nor no" + again},
      {"\nYes\n", true, " Plot?  A blank answer is neither yes nor no" + again},
  };
  for (const Case& c : cases) {
    ConsoleDialogue d(c.replies);
    EXPECT_EQ(d.io.askYes(" Plot? "), c.yes) << c.replies;
    EXPECT_EQ(d.out.str(), c.shown) << c.replies;
  }
}

}  // namespace
