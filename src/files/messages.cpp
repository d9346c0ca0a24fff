#include "files/messages.h"

#include <cstring>

namespace files {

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
