// Sessions made of replies drawn at random from plausible and implausible
// answers: every run must end normally or with the input/output error, never
// with a crash, a sanitizer report or a hang.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "run_program.h"

namespace {

const char* const REPLIES[] = {
    "0",     "1",     "2",      "3",      "-1",    "4",     "10 10", "6 10",  "2.56",  "9",
    "1.5",   "0.5",   "15",     "0.001",  "1e30",  "-1e30", "1e-30", "360",   "30 -10", "0 0",
    "y",     "n",     "yes",    "no",     "ok",    "/",     ",",     "1,,3",  "2*5",   "3501",
    "7001",  "6001",  "10",     "0 10 2", "-5",    "abc",   "",      "a.plt", "b.tor", "x",
};

// A valid lens and then the way into each later dialogue, so the random
// replies reach the export, the graphs, the picture and the aperture analysis.
const char* const OPENINGS[] = {
    "lens.out\n1\n2.56\n10 10\n1\n1\n1\ny\nlens.tor\n",
    "lens.out\n1\n2.56\n10 10\n1\n1\n1\nn\n1\n",
    "lens.out\n1\n2.56\n10 10\n1\n1\n1\nn\n3\npic.plt\n",
    "lens.out\n1\n2.56\n10 10\n1\n1\n1\nn\n0\ny\n",
};

std::string randomReplies(std::mt19937& random, const char* opening, int lines) {
  std::uniform_int_distribution<size_t> pick(0, std::size(REPLIES) - 1);
  std::string text = opening;
  for (int i = 0; i < lines; ++i) text += std::string(REPLIES[pick(random)]) + "\n";
  return text;
}

TEST(Robustness, RandomSessionsEndCleanly) {
  std::mt19937 random(20261213);
  for (int session = 0; session < 40; ++session) {
    lenstest::TempFolder folder;
    const std::string replies =
        randomReplies(random, OPENINGS[session % std::size(OPENINGS)], 60);
    const auto run = lenstest::runWithReplyFile(folder, replies);
    EXPECT_TRUE(run.status == 0 || run.status == 2)
        << "status " << run.status << "\nreplies:\n" << replies << "\nerrors:\n" << run.errors;
    if (run.status == 2) {
      EXPECT_NE(run.errors.find("(channel "), std::string::npos) << run.errors;
    }
  }
}

}  // namespace
