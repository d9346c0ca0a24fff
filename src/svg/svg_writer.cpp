#include "svg/svg_writer.h"

#include <array>
#include <cstdio>
#include <string>

namespace svg {
namespace {

// Metrics of the monospaced fonts named below (DejaVu Sans Mono, Liberation
// Mono), in ems: a label is scaled so that its capitals have the plotter's
// character height and its characters the plotter's cell width.
constexpr double CAP_HEIGHT_EM = 0.729;
constexpr double ADVANCE_EM = 0.602;
constexpr double STROKE_WIDTH = 10.0;  // plotter units, a quarter millimetre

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

// A number in at most two decimals, without trailing zeros.
std::string number(double value) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string text(buffer);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

// Length of the UTF-8 sequence starting at `i`, or 0 when it is not one.
size_t utf8Length(std::string_view text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

class Document {
 public:
  Document(const Page& page, std::string_view title) : page_(page) {
    const double width = page.box.right - page.box.left;
    const double height = page.box.top - page.box.bottom;
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
            number(width / UNITS_PER_INCH) + "in\" height=\"" + number(height / UNITS_PER_INCH) +
            "in\" viewBox=\"0 0 " + number(width) + " " + number(height) + "\">\n";
    out_ += "<title>" + escapeXml(title) + "</title>\n";
    out_ += "<rect x=\"0\" y=\"0\" width=\"" + number(width) + "\" height=\"" + number(height) +
            "\" fill=\"#ffffff\"/>\n";
    out_ += "<g fill=\"none\" stroke-width=\"" + number(STROKE_WIDTH) +
            "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" "
            "font-family=\"DejaVu Sans Mono, Liberation Mono, Courier New, monospace\">\n";
  }

  void add(const Polyline& line) {
    if (line.pen != pathPen_) {
      endPath();
      out_ += "<path stroke=\"" + penColour(line.pen) + "\" d=\"";
      pathPen_ = line.pen;
    } else {
      out_ += ' ';
    }
    out_ += 'M' + x(line.points.front()) + ',' + y(line.points.front());
    for (size_t i = 1; i < line.points.size(); ++i) {
      out_ += 'L' + x(line.points[i]) + ',' + y(line.points[i]);
    }
  }

  void add(const Label& label) {
    endPath();
    const double fontSize = label.capHeight / CAP_HEIGHT_EM;
    const double stretch = fontSize > 0.0 ? label.advance / (ADVANCE_EM * fontSize) : 1.0;
    out_ += "<text xml:space=\"preserve\" fill=\"" + penColour(label.pen) + "\" font-size=\"" +
            number(fontSize) + "\" transform=\"translate(" + x(label.origin) + ' ' +
            y(label.origin) + ')';
    if (label.angleDegrees != 0.0) out_ += " rotate(" + number(-label.angleDegrees) + ')';
    out_ += " scale(" + number(stretch) + " 1)\">" + escapeXml(label.text) + "</text>\n";
  }

  std::string finish() {
    endPath();
    out_ += "</g>\n</svg>\n";
    return std::move(out_);
  }

 private:
  void endPath() {
    if (pathPen_ == 0) return;
    out_ += "\"/>\n";
    pathPen_ = 0;
  }
  // SVG runs y downwards from the page's top edge.
  std::string x(Point p) const { return number(p.x - page_.box.left); }
  std::string y(Point p) const { return number(page_.box.top - p.y); }

  const Page& page_;
  std::string out_;
  int pathPen_ = 0;  // pen of the open path element, 0 when none is open
};

}  // namespace

std::string penColour(int pen) {
  if (pen < 1) pen = 1;
  return PEN_COLOURS[static_cast<size_t>(pen - 1) % PEN_COLOURS.size()];
}

std::string escapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      switch (text[i]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
          if (byte >= 0x20 && byte != 0x7F) out += text[i];
      }
      ++i;
      continue;
    }
    if (const size_t length = utf8Length(text, i); length > 0) {
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    if (byte >= 0xA0) {  // a Latin-1 character, as two UTF-8 bytes
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
    ++i;
  }
  return out;
}

std::string writeSvg(const Page& page, std::string_view title) {
  Document document(page, title);
  for (const Mark& mark : page.marks) {
    std::visit([&document](const auto& m) { document.add(m); }, mark);
  }
  return document.finish();
}

}  // namespace svg
