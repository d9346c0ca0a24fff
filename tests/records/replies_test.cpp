#include "records/replies.h"

#include <gtest/gtest.h>

#include <sstream>

#include "string_console.h"

namespace {

using records::Channels;
using records::IoError;
using records::ReplyReader;

using recordstest::Console;

TEST(FreeFormReply, SeparatorsSlashNullsAndRepeats) {
  struct Case {
    const char* typed;
    float a, b, c;
  };
  const Case cases[] = {
      {"1 2 3\n", 1, 2, 3},
      {"1,2,3\n", 1, 2, 3},
      {"1 , 2 ,3\n", 1, 2, 3},
      {"1\n\n2\n3\n", 1, 2, 3},       // values spread over lines, empty lines skipped
      {"1 /\n", 1, 8, 9},             // slash ends early, the rest keep their values
      {"1,,3\n", 1, 8, 3},            // empty value leaves its variable
      {",2\n3\n", 7, 2, 3},           // a leading comma is an empty value
      {"1\n,2,3\n", 1, 2, 3},         // a line end then a comma is one separator
      {"1\n , 2\n3\n", 1, 2, 3},
      {"1,\n,3\n", 1, 8, 3},          // two commas across a line end: an empty value
      {"2*5 6\n", 5, 5, 6},           // r*c stands for r copies of c
      {"3*\n", 7, 8, 9},              // r* alone is r empty values
      {"1.5e1 -2.5E-1 3d0\n", 15, -0.25f, 3},
  };
  for (const auto& c : cases) {
    Console console(c.typed);
    float a = 7, b = 8, d = 9;
    console.replies.values(a, b, d);
    EXPECT_EQ(a, c.a) << c.typed;
    EXPECT_EQ(b, c.b) << c.typed;
    EXPECT_EQ(d, c.c) << c.typed;
  }
}

TEST(FreeFormReply, RestOfTheLineIsDiscardedAndTheNextReplyStartsOnANewLine) {
  Console console("2 5\n7\n");
  int32_t first = 0, second = 0;
  console.replies.values(first);
  console.replies.values(second);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 7);
}

TEST(FreeFormReply, ConsoleRepliesAreNeverEchoed) {
  Console console("3\n");
  int32_t value = 0;
  console.replies.values(value);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(console.out.str(), "");
}

TEST(FreeFormReply, AnIntegerStringIsAReal) {
  Console console("10 10\n");
  float r = 0, d = 0;
  console.replies.values(r, d);
  EXPECT_EQ(r, 10.0f);
  EXPECT_EQ(d, 10.0f);
}

TEST(FreeFormReply, UnreadableRepliesStopWithTheChannel) {
  const char* bad[] = {"abc\n", "1.5\n", "1e\n", "--1\n", "99999999999\n", "0*4\n", "99999999999999999999*4\n"};
  for (const char* typed : bad) {
    Console console(typed);
    int32_t value = 0;
    try {
      console.replies.values(value);
      ADD_FAILURE() << "accepted " << typed;
    } catch (const IoError& error) {
      EXPECT_EQ(error.channel(), 5);
      EXPECT_NE(std::string(error.what()).find("channel 5"), std::string::npos);
    }
  }
}

TEST(FreeFormReply, EndOfInputWhileAReplyIsExpected) {
  Console console("1\n");
  float a = 0, b = 0;
  EXPECT_THROW(console.replies.values(a, b), IoError);
}

TEST(TextReply, PaddedOrCutToItsWidth) {
  Console console("short\n0123456789abc\n");
  EXPECT_EQ(console.replies.text(8), "short   ");
  EXPECT_EQ(console.replies.text(10), "0123456789");
  EXPECT_EQ(records::trimmedName("out.txt   "), "out.txt");
  EXPECT_EQ(records::lastNonBlank("    "), 0);
}

// The reading of a reply file: the first of the letters in 20 columns decides.
TEST(YesNo, FirstRecognisedLetterDecides) {
  struct Case {
    const char* line;
    int32_t answer;
  };
  const Case cases[] = {
      {"   Yes", 1},  {"okay", 1}, {"Nope", -1}, {"ok", 0},     {"", 0},
      {"1", 0},      {"si", 1},   {"da", 1},    {"ja", 1},     {"sure", 1},
      {"done", 1},   {"fine", -1}, {"nein", -1}, {"maybe", 1},
      {"                    yes", 0},  // letters only after column 20
  };
  for (const auto& c : cases) {
    EXPECT_EQ(records::yesNoOf(records::A(20, c.line)), c.answer) << c.line;
  }
}

// At the console the first non-blank character must be a yes/no letter;
// anything else is explained and asked again, with the last prompt.
TEST(YesNo, AtTheConsoleAnAnswerNotLedByALetterIsAskedAgain) {
  struct Case {
    std::string typed;
    int32_t answer;
    std::string shown;
  };
  const std::string rule = " (y, s, d or j for yes, n for no); please answer again\n Plot? ";
  const Case cases[] = {
      {"   Yes\n", 1, ""},
      {"\tno\n", -1, ""},
      {"j\n", 1, ""},
      {"maybe\nn\n", -1, " 'maybe' is neither yes nor no" + rule},
      {"ok\n  ok  \ny\n", 1, " 'ok' is neither yes nor no" + rule + " 'ok' is neither yes nor no" + rule},
      {"   \nN\n", -1, " A blank answer is neither yes nor no" + rule},
      {"1\ns\n", 1, " '1' is neither yes nor no" + rule},
  };
  for (const auto& c : cases) {
    Console console(c.typed);
    console.channels.prompt(records::CONSOLE_OUT, " Plot? ");
    int32_t stored = 99;
    EXPECT_EQ(records::NYES(console.replies, stored), c.answer) << c.typed;
    EXPECT_EQ(stored, c.answer);
    EXPECT_EQ(console.out.str(), " Plot? " + c.shown) << c.typed;
  }
}

}  // namespace
