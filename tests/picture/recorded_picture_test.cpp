// The lens picture drawn through the recording plotter: its calls in inches,
// worked out by hand from the lens, the scale and the feed position.
#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "picture/lenpic.h"
#include "plot/recording_plotter.h"
#include "records/channels.h"
#include "records/dialogue_io.h"
#include "records/replies.h"

namespace {

using plottest::describe;

// The three-entry lens of the worked example: a flat inner face at z = 10,
// radii -10, 0, 10; the outer face through (12.042, -11.006), (19.570, 0),
// (12.042, 11.006).
const std::vector<float> R1{-10.0f, 0.0f, 10.0f};
const std::vector<float> Z1{10.0f, 10.0f, 10.0f};
const std::vector<float> R2{-11.006f, 0.0f, 11.006f};
const std::vector<float> Z2{12.042f, 19.570f, 12.042f};

std::vector<std::string> recordedPicture(const std::string& replies) {
  std::istringstream in(replies);
  std::ostringstream out;
  records::Channels channels(in, out);
  records::ReplyReader reader(channels);
  records::DialogueIo io(channels, reader);
  plottest::RecordingPlotter plot;
  picture::LENPIC(io, plot, R1, Z1, R2, Z2);
  EXPECT_FALSE(plot.isOpen());
  return describe(plot.calls);
}

TEST(RecordedLensPicture, WorkedExampleAlongTheAxis) {
  // Scale 0.1, feed at (1, 4), outline pen 1, axis along x, ray 3 to the
  // output plane z = 25 in pen 2: page x = 0.1 z + 1, page y = 0.1 r + 4.
  const std::vector<std::string> expected = {
      "open lens.plt", "pen 1",
      // The feed cross, 0.2 inch each way.
      "up 0.800 4.000", "down 1.200 4.000", "up 1.000 3.800", "down 1.000 4.200",
      // The inner face, then the outer face, each across the whole diameter.
      "up 2.000 3.000", "down 2.000 4.000", "down 2.000 5.000",
      "up 2.204 2.899", "down 2.957 4.000", "down 2.204 5.101",
      // Ray 3: feed, both faces, then along the axis to the output plane.
      "pen 2", "up 1.000 4.000", "down 2.000 5.000", "down 2.204 5.101", "down 3.500 5.101",
      "close"};
  EXPECT_EQ(recordedPicture("lens.plt\n0.1\n1 4\n1\n1\n1\n25\n2\n3\n0\n"), expected);
}

TEST(RecordedLensPicture, VerticalAxisSwapsThePageCoordinates) {
  // Scale 0.1, feed at (4, 1), axis up the page: page x = 0.1 r + 4,
  // page y = 0.1 z + 1; every second ray of three, that is rays 1 and 3.
  const std::vector<std::string> expected = {
      "open side.plt", "pen 3",
      "up 3.800 1.000", "down 4.200 1.000", "up 4.000 0.800", "down 4.000 1.200",
      "up 3.000 2.000", "down 4.000 2.000", "down 5.000 2.000",
      "up 2.899 2.204", "down 4.000 2.957", "down 5.101 2.204",
      "pen 4",
      "up 4.000 1.000", "down 3.000 2.000", "down 2.899 2.204", "down 2.899 3.000",
      "up 4.000 1.000", "down 5.000 2.000", "down 5.101 2.204", "down 5.101 3.000",
      "close"};
  EXPECT_EQ(recordedPicture("side.plt\n0.1\n4 1\n3\n2\n2\n20\n4\n2\n"), expected);
}

}  // namespace
