#include "files/messages.h"

#include <cstring>

namespace files {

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

std::string systemReason(int errorNumber) {
  // strerror_r comes in two flavours; std::strerror is enough in a program
  // with one thread.
  return std::strerror(errorNumber);
}

bool hasControlByte(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return true;
  }
  return false;
}

}  // namespace files
