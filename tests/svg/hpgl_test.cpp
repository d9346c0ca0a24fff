// Reading HPGL text into commands, as the program writes it and as it may be damaged.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "svg/hpgl.h"

namespace {

// One command as readHpgl should give it back: its mnemonic in capitals, its numbers in order, and
// the text of a label (empty for every other command).
struct Expected {
  std::string mnemonic;
  std::vector<double> numbers;
  std::string text;
};

// `problems` is only the number of entries expected in the program's problem list, not which
// commands caused them.
struct ReadCase {
  std::string name;
  std::string hpgl;
  std::vector<Expected> commands;
  size_t problems;
};

TEST(ReadHpgl, CommandsAsTheProgramWritesThem) {
  const std::vector<ReadCase> cases = {
      {"initialise and pen", "IN;\nSP2;\n", {{"IN", {}, ""}, {"SP", {2}, ""}}, 0},
      {"padded moves", "PU;PA  2132,  2032;\nPD;PA -508,   0;\n",
       {{"PU", {}, ""}, {"PA", {2132, 2032}, ""}, {"PD", {}, ""}, {"PA", {-508, 0}, ""}}, 0},
      {"character size", "SI 0.190, 0.250;\n", {{"SI", {0.19, 0.25}, ""}}, 0},
      {"direction record without semicolon, then a label",
       " DI0.,1.\nLB12\n \x03\n", {{"DI", {0, 1}, ""}, {"LB", {}, "12\n "}}, 0},
      {"trace label", "DI1.,0.;LBFeed side\n\x03\n", {{"DI", {1, 0}, ""}, {"LB", {}, "Feed side\n"}}, 0},
      {"label holding semicolons and letters", "LBa;b PA 1,2\x03SP1;",
       {{"LB", {}, "a;b PA 1,2"}, {"SP", {1}, ""}}, 0},
      {"lower-case mnemonics", "in;sp3;", {{"IN", {}, ""}, {"SP", {3}, ""}}, 0},
      {"carriage returns and line feeds", "IN;\r\nSP1;\r\n", {{"IN", {}, ""}, {"SP", {1}, ""}}, 0},
      {"a command it does not know", "CI 100;", {{"CI", {100}, ""}}, 0},
      {"stray characters", "IN;12;SP1;", {{"IN", {}, ""}, {"SP", {1}, ""}}, 1},
      {"label without its end", "LBopen label", {{"LB", {}, "open label"}}, 1},
      {"empty file", "", {}, 0},
  };
  for (const ReadCase& c : cases) {
    const svg::HpglProgram program = svg::readHpgl(c.hpgl);
    // An ASSERT inside the loop ends the whole test at the first case with the wrong count, so
    // later cases go unchecked until it passes.
    ASSERT_EQ(program.commands.size(), c.commands.size()) << c.name;
    for (size_t i = 0; i < c.commands.size(); ++i) {
      const svg::HpglCommand& got = program.commands[i];
      EXPECT_EQ(got.mnemonic, c.commands[i].mnemonic) << c.name << " #" << i;
      EXPECT_EQ(got.numbers, c.commands[i].numbers) << c.name << " #" << i;
      EXPECT_EQ(got.text, c.commands[i].text) << c.name << " #" << i;
      // Stray characters and an unended label are reported as problems, yet the commands read
      // around them stay readable.
      EXPECT_TRUE(got.readable) << c.name << " #" << i;
    }
    EXPECT_EQ(program.problems.size(), c.problems) << c.name;
  }
}

TEST(ReadHpgl, ParametersThatAreNotNumbersMarkTheCommand) {
  // "-" alone is not a number and marks its command unreadable, but the command is still kept; the
  // empty parameter before ",0.2" is dropped, leaving just 0.2.
  const svg::HpglProgram program = svg::readHpgl("PA 1,-;PA 3,4;SI ,0.2;");
  ASSERT_EQ(program.commands.size(), 3u);
  EXPECT_FALSE(program.commands[0].readable);
  EXPECT_TRUE(program.commands[1].readable);
  EXPECT_EQ(program.commands[2].numbers, (std::vector<double>{0.2}));
}

TEST(ReadHpgl, NumbersWithExponentsAndHugeNumbers) {
  struct Case {
    std::string hpgl;
    std::vector<double> numbers;
  };
  const std::vector<Case> cases = {
      {"PA 1e3,2E+2;", {1000, 200}},
      {"PA 1.5e-1 -2e1;", {0.15, -20}},
      {"PA 1e300,5;", {1e300, 5}},
      {"PA 1" + std::string(399, '0') + ",5;", {HUGE_VAL, 5}},  // 400 digits overflow to infinity
  };
  for (const Case& c : cases) {
    const svg::HpglProgram program = svg::readHpgl(c.hpgl);
    ASSERT_EQ(program.commands.size(), 1u) << c.hpgl;
    EXPECT_EQ(program.commands[0].numbers, c.numbers) << c.hpgl;
  }
  // An E that starts a mnemonic is not an exponent.
  const svg::HpglProgram next = svg::readHpgl("PA 1,2EA 3,4;");
  ASSERT_EQ(next.commands.size(), 2u);
  EXPECT_EQ(next.commands[1].mnemonic, "EA");
}

// A command too long to hold comes in pieces that together hold all of it.
TEST(ReadHpgl, LongCommandsComeInPieces) {
  std::string moves = "PD";
  // Pairs 0..4999 give 10000 numbers; the trailing comma before ";" must add none.
  for (int i = 0; i < 5000; ++i) moves += std::to_string(i) + "," + std::to_string(i) + ",";
  // MAX_TEXT + 100 characters forces the label into two pieces.
  const std::string label(svg::MAX_TEXT + 100, 'x');
  const svg::HpglProgram program = svg::readHpgl(moves + ";LB" + label + "\x03");
  std::size_t numbers = 0, text = 0;
  for (const auto& command : program.commands) {
    numbers += command.numbers.size();
    text += command.text.size();
    EXPECT_LE(command.numbers.size(), svg::MAX_NUMBERS);
  }
  EXPECT_EQ(numbers, 10000u);
  EXPECT_EQ(text, label.size());
  // Three pieces of the PD run, then the label split in two: only the pieces after the first are
  // marked continued.
  ASSERT_EQ(program.commands.size(), 5u);
  EXPECT_FALSE(program.commands[0].continued);
  EXPECT_TRUE(program.commands[1].continued);
  EXPECT_TRUE(program.commands[2].continued);
  EXPECT_EQ(program.commands[3].mnemonic, "LB");
  EXPECT_TRUE(program.commands[4].continued);
}

}  // namespace
