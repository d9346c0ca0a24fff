// The dialogue session as the command line starts it.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace app {

struct SessionOptions {
  std::optional<std::string> replyFile;  // --replies: answers 1 and this name at the start
  bool svgPages = false;                 // --svg: an SVG page beside every plot file closed
};

// Runs the whole dialogue on the given console and returns the exit status.
int runSession(const SessionOptions& options, std::istream& console, std::ostream& out,
               std::ostream& errors);

}  // namespace app
