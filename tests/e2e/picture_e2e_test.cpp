// The lens picture drawn by the program from its own design, read by hp2xx.
#include <gtest/gtest.h>

#include "hp2xx.h"
#include "run_program.h"

namespace {

using lenstest::readFile;
using lenstest::TempFolder;

TEST(PictureSession, TwoSampleLensWithOneRayAsWorkedOut) {
  TempFolder folder;
  // Flat inner face, step 10 (N = 2); picture at scale 0.1 with the feed at
  // (1, 4), axis horizontal, ray 3 to the output plane at z = 25.
  const auto run = lenstest::runWithReplyFile(
      folder,
      "lens.out\n1\n2.56\n10 10\n1\n1\n10\nn\n"
      "3\npic.plt\n0.1\n1 4\n1\n1\n1\n25\n2\n3\n0\n"
      "0\nn\nn\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(readFile(folder.name("pic.plt")),
            readFile(std::string(LENS_FIXTURES) + "/picture/worked_example.plt"));
  // The plot file name is never echoed.
  EXPECT_EQ(run.out.find("pic.plt"), std::string::npos);

  LENS_REQUIRE_HP2XX();
  EXPECT_TRUE(lenstest::renderedCleanly(lenstest::renderWithHp2xx(folder, folder.name("pic.plt"))));
}

}  // namespace
