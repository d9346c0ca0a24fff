#include "text/escape.h"

#include "text/utf8.h"

namespace text {
namespace {

bool isDroppedControl(unsigned char byte) { return (byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F; }

}  // namespace

std::string escapeXml(std::string_view text) {
  const std::string valid = validUtf8(text);
  std::string out;
  out.reserve(valid.size());
  for (const char c : valid) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        if (!isDroppedControl(static_cast<unsigned char>(c))) out += c;
    }
  }
  return out;
}

}  // namespace text
