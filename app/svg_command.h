// The `svg` subcommand: SVG pages of existing plot files.
#pragma once

#include <string>
#include <vector>

namespace app {

struct SvgRequest {
  std::vector<std::string> plotFiles;
  std::string folder;  // empty: each page beside its plot file
};

// Renders every plot file to its page; returns the exit status.
int renderAll(const SvgRequest& request);

}  // namespace app
