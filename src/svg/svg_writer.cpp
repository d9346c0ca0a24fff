#include "svg/svg_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

#include "text/escape.h"

namespace svg {
namespace {

// Metrics of the monospaced fonts named below (DejaVu Sans Mono, Liberation
// Mono), in ems: a label is scaled so that its capitals have the plotter's
// character height and its characters the plotter's cell width.
constexpr double CAP_HEIGHT_EM = 0.729;
constexpr double ADVANCE_EM = 0.602;
constexpr double STROKE_WIDTH = 10.0;  // plotter units, a quarter millimetre
constexpr std::size_t WRITE_CHUNK = 64 * 1024;
// The header's numbers measured for one box and written for another differ
// by a few characters each; this covers them.
constexpr std::uint64_t HEADER_SLACK = 256;

constexpr std::array<const char*, 9> PEN_COLOURS = {
    "#000000",  // 1 black
    "#d62728",  // 2 red
    "#1f4fd6",  // 3 blue
    "#2ca02c",  // 4 green
    "#9467bd",  // 5 violet
    "#ff7f0e",  // 6 orange
    "#17becf",  // 7 cyan
    "#8c564b",  // 8 brown
    "#e377c2",  // 9 pink
};

// The longest a coordinate of a page this wide or tall is printed: its whole
// digits, a point and two decimals.
std::uint64_t longestCoordinate(const Box& box) {
  const double extent = std::max(box.right - box.left, box.top - box.bottom);
  return number(std::floor(extent)).size() + 3;
}

}  // namespace

// The document's text, gathered in a chunk that goes to the stream when full.
// Measuring, coordinates are counted rather than printed, since they depend
// on the box.
class SvgDocument::Writer {
 public:
  Writer(std::ostream* out, const Box& box) : out_(out), box_(box) {}

  void header(std::string_view title) {
    const double width = box_.right - box_.left;
    const double height = box_.top - box_.bottom;
    text_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
             number(width / UNITS_PER_INCH) + "in\" height=\"" + number(height / UNITS_PER_INCH) +
             "in\" viewBox=\"0 0 " + number(width) + " " + number(height) + "\">\n";
    text_ += "<title>" + text::escapeXml(title) + "</title>\n";
    text_ += "<rect x=\"0\" y=\"0\" width=\"" + number(width) + "\" height=\"" + number(height) +
             "\" fill=\"#ffffff\"/>\n";
    text_ += "<g fill=\"none\" stroke-width=\"" + number(STROKE_WIDTH) +
             "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" "
             "font-family=\"DejaVu Sans Mono, Liberation Mono, Courier New, monospace\">\n";
    headerBytes_ = text_.size();
  }

  void add(const Polyline& line) {
    if (line.pen != pathPen_) {
      endPath();
      text_ += "<path stroke=\"" + penColour(line.pen) + "\" d=\"";
      pathPen_ = line.pen;
    } else {
      text_ += ' ';
    }
    text_ += 'M';
    point(line.points.front());
    for (size_t i = 1; i < line.points.size(); ++i) {
      text_ += 'L';
      point(line.points[i]);
    }
    sendWhenFull();
  }

  void add(const Label& label) {
    endPath();
    const double fontSize = label.capHeight / CAP_HEIGHT_EM;
    const double stretch = fontSize > 0.0 ? label.advance / (ADVANCE_EM * fontSize) : 1.0;
    text_ += "<text xml:space=\"preserve\" fill=\"" + penColour(label.pen) + "\" font-size=\"" +
             number(fontSize) + "\" transform=\"translate(";
    coordinate(label.origin.x - box_.left);
    text_ += ' ';
    coordinate(box_.top - label.origin.y);
    text_ += ')';
    if (label.angleDegrees != 0.0) text_ += " rotate(" + number(-label.angleDegrees) + ')';
    text_ += " scale(" + number(stretch) + " 1)\">" + text::escapeXml(label.text) + "</text>\n";
    sendWhenFull();
  }

  void finish() {
    endPath();
    text_ += "</g>\n</svg>\n";
    send();
  }

  std::uint64_t bytesAtMost(const Box& box, std::string_view title) const {
    Writer header(nullptr, box);
    header.header(title);
    return sent_ + text_.size() - headerBytes_ + header.text_.size() + HEADER_SLACK +
           coordinates_ * longestCoordinate(box);
  }

 private:
  // SVG runs y downwards from the page's top edge.
  void point(Point p) {
    coordinate(p.x - box_.left);
    text_ += ',';
    coordinate(box_.top - p.y);
  }
  void coordinate(double value) {
    if (out_ == nullptr) {
      ++coordinates_;
    } else {
      text_ += number(value);
    }
  }
  void endPath() {
    if (pathPen_ == 0) return;
    text_ += "\"/>\n";
    pathPen_ = 0;
  }
  void sendWhenFull() {
    if (text_.size() >= WRITE_CHUNK) send();
  }
  void send() {
    if (out_ != nullptr) out_->write(text_.data(), static_cast<std::streamsize>(text_.size()));
    sent_ += text_.size();
    text_.clear();
  }

  std::ostream* out_;
  Box box_;
  std::string text_;
  std::uint64_t sent_ = 0;
  std::uint64_t headerBytes_ = 0;
  std::uint64_t coordinates_ = 0;
  int pathPen_ = 0;  // pen of the open path element, 0 when none is open
};

SvgDocument::SvgDocument(std::ostream& out, const Box& box, std::string_view title)
    : writer_(std::make_unique<Writer>(&out, box)) {
  writer_->header(title);
}

SvgDocument::SvgDocument() : writer_(std::make_unique<Writer>(nullptr, Box{})) {}

SvgDocument::~SvgDocument() = default;

void SvgDocument::add(const Polyline& line) { writer_->add(line); }
void SvgDocument::add(const Label& label) { writer_->add(label); }
void SvgDocument::finish() { writer_->finish(); }

std::uint64_t SvgDocument::bytesAtMost(const Box& box, std::string_view title) const {
  return writer_->bytesAtMost(box, title);
}

std::string number(double value) {
  // Two decimals of the largest double take some 312 characters; the text
  // grows until the digits fit.
  std::string text(32, '\0');
  for (;;) {
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value,
                                            std::chars_format::fixed, 2);
    if (error == std::errc()) {
      text.resize(static_cast<size_t>(end - text.data()));
      break;
    }
    text.resize(text.size() * 2);
  }
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

std::string penColour(int pen) {
  if (pen < 1) pen = 1;
  return PEN_COLOURS[static_cast<size_t>(pen - 1) % PEN_COLOURS.size()];
}

std::string writeSvg(const Page& page, std::string_view title) {
  std::ostringstream out;
  SvgDocument document(out, page.box, title);
  for (const Mark& mark : page.marks) {
    std::visit([&document](const auto& m) { document.add(m); }, mark);
  }
  document.finish();
  return std::move(out).str();
}

}  // namespace svg
