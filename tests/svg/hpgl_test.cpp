// Reading HPGL text into commands, as the program writes it and as it may be damaged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "svg/hpgl.h"

namespace {

struct Expected {
  std::string mnemonic;
  std::vector<double> numbers;
  std::string text;
};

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
    ASSERT_EQ(program.commands.size(), c.commands.size()) << c.name;
    for (size_t i = 0; i < c.commands.size(); ++i) {
      const svg::HpglCommand& got = program.commands[i];
      EXPECT_EQ(got.mnemonic, c.commands[i].mnemonic) << c.name << " #" << i;
      EXPECT_EQ(got.numbers, c.commands[i].numbers) << c.name << " #" << i;
      EXPECT_EQ(got.text, c.commands[i].text) << c.name << " #" << i;
      EXPECT_TRUE(got.readable) << c.name << " #" << i;
    }
    EXPECT_EQ(program.problems.size(), c.problems) << c.name;
  }
}

TEST(ReadHpgl, ParametersThatAreNotNumbersMarkTheCommand) {
  const svg::HpglProgram program = svg::readHpgl("PA 1,-;PA 3,4;SI ,0.2;");
  ASSERT_EQ(program.commands.size(), 3u);
  EXPECT_FALSE(program.commands[0].readable);
  EXPECT_TRUE(program.commands[1].readable);
  EXPECT_EQ(program.commands[2].numbers, (std::vector<double>{0.2}));
}

}  // namespace
