/*
 * Escapes text three ways: for XML after passing it through validUtf8, as printable ASCII with \x
 * escapes, and as that escaped text in single quotes.
 */
#include "text/escape.h"

#include "text/utf8.h"

namespace text {
namespace {

// Tab and line feed survive; other bytes below 0x20, carriage return among them, and 0x7F are
// removed.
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

std::string escaped(std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7f) {
      shown += c;
    } else {
      // Every byte outside printable ASCII, UTF-8 bytes included, becomes two lower-case hex
      // digits: byte 0xC3 shows as \xc3.
      shown += "\\x";
      shown += HEX[byte >> 4];
      shown += HEX[byte & 0xf];
    }
  }
  return shown;
}

std::string quoted(std::string_view text) {
  std::string shown(1, '\'');
  shown.append(escaped(text));
  shown.push_back('\'');
  return shown;
}

}  // namespace text
