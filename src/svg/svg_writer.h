// Writes a page of lines and labels as an SVG document: the page in inches
// with a viewBox in plotter units, pens 1 to 9 in distinct colours (pen 1
// black; higher pens repeat them), labels as text in a monospaced font scaled
// to the plotter's character cell.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "svg/page.h"

namespace svg {

// An SVG page written mark by mark as the plotter draws, for a page box
// known beforehand. Without a stream it only measures: bytesAtMost() is then
// the size the page can take at most once its box is known.
class SvgDocument : public MarkSink {
 public:
  SvgDocument(std::ostream& out, const Box& box, std::string_view title);
  // Measuring, for a box still unknown.
  SvgDocument();
  ~SvgDocument() override;
  void add(const Polyline& line) override;
  void add(const Label& label) override;
  // Closes the document (and writes out the rest).
  void finish();
  // Measuring: the bytes of a page with this box and title, at most.
  std::uint64_t bytesAtMost(const Box& box, std::string_view title) const;

 private:
  class Writer;
  std::unique_ptr<Writer> writer_;
};

// `title` names the page (usually the plot file); it is escaped like labels.
std::string writeSvg(const Page& page, std::string_view title);

// The pen colour as "#rrggbb".
std::string penColour(int pen);

// A number in at most two decimals, without trailing zeros; any double.
std::string number(double value);

}  // namespace svg
