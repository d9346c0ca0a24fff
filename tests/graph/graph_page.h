// A plot file opened in a fresh folder, with the page frame of a graph without
// legend and the start-up character size, for tests that draw into it and read
// the records back.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "graph/plot_dialogue.h"
#include "plot/plot_device.h"
#include "records/channels.h"
#include "temp_folder.h"

namespace graphtest {

inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class GraphPageFixture : public ::testing::Test {
 protected:
  GraphPageFixture() : channels_(consoleIn_, console_), plot_(channels_) {
    plot_.PINITF(2, folder_.name("p.plt"));
    plot_.setFrame(graph::GRAPH_FRAME);
    plot_.presetCharacterSize(plot::START_CHARACTER_SIZE);
  }

  // The records after "IN;".
  std::vector<std::string> drawn() {
    plot_.closePage();
    std::vector<std::string> lines = splitLines(lenstest::readFile(folder_.name("p.plt")));
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "IN;");
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }

  std::string console() const { return console_.str(); }

  lenstest::TempFolder folder_;
  std::istringstream consoleIn_;
  std::ostringstream console_;
  records::Channels channels_;
  plot::PlotDevice plot_;
};

}  // namespace graphtest
