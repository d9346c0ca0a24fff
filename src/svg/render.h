// Plot file to SVG page, in two passes over the plot file so that memory
// stays a buffer's worth whatever the file's size: the first finds the page
// box, the warnings and the most bytes the page can take; the second writes
// the page to a stream. A plot file that is not a regular file (a pipe) is
// kept in an unnamed temporary file during the first pass. A plot file, or
// what a pipe gives, may take MAX_PLOT_FILE_BYTES: the program's own plot
// files take well under a megabyte, and a device such as /dev/zero never ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "svg/page.h"

namespace svg {

// A plot file that cannot be read; the message names it and gives the system's reason.
class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::uint64_t MAX_PLOT_FILE_BYTES = std::uint64_t{64} << 20;

// What the first pass found.
struct PagePlan {
  Box box;
  std::uint64_t bytesAtMost = 0;
  std::vector<std::string> warnings;
};

class PlotFile {
 public:
  // Opens the file; throws RenderError (a folder: "Is a directory").
  // `beforeEachRead` is called before every read of the file, and again when
  // a signal interrupts one: it may throw to end the work (a stop asked for).
  explicit PlotFile(const std::filesystem::path& path, std::function<void()> beforeEachRead = {});
  ~PlotFile();
  PlotFile(const PlotFile&) = delete;
  PlotFile& operator=(const PlotFile&) = delete;

  PagePlan plan();
  // The page of that plan; the title is the plot file's name.
  void write(const PagePlan& plan, std::ostream& out);

 private:
  class Source;
  std::filesystem::path path_;
  std::function<void()> beforeEachRead_;
  int descriptor_ = -1;
  int spool_ = -1;  // the first pass's copy of a file that cannot be read twice
};

// The SVG page of HPGL text; what was skipped is appended to `warnings`.
std::string svgOfHpgl(std::string_view hpgl, std::string_view title,
                      std::vector<std::string>& warnings);

// The SVG file beside a plot file: its extension replaced by ".svg"
// ("faces.plt" gives "faces.svg"); a plot file already named ".svg" gets
// ".svg" added, so it is never overwritten.
std::filesystem::path svgNameFor(const std::filesystem::path& plotFile);

// Renders a plot file onto a stream and returns the warnings.
std::vector<std::string> renderPlotFile(const std::filesystem::path& plotFile, std::ostream& out);

}  // namespace svg
