// Plot file to SVG page: the one place of this module that touches files.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace svg {

// A plot file that cannot be read or an SVG file that cannot be written.
class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The SVG page of HPGL text; what was skipped is appended to `warnings`.
std::string svgOfHpgl(std::string_view hpgl, std::string_view title,
                      std::vector<std::string>& warnings);

// The SVG file beside a plot file: its extension replaced by ".svg"
// ("faces.plt" gives "faces.svg"); a plot file already named ".svg" gets
// ".svg" added, so it is never overwritten.
std::filesystem::path svgNameFor(const std::filesystem::path& plotFile);

// Renders a plot file into an SVG file and returns the warnings.
std::vector<std::string> renderPlotFile(const std::filesystem::path& plotFile,
                                        const std::filesystem::path& svgFile);

}  // namespace svg
