#include "text/utf8.h"

namespace text {
namespace {

struct Character {
  std::size_t length = 1;  // bytes taken from the text
  bool valid = false;      // false: shown as U+FFFD
};

bool inRange(std::string_view text, std::size_t i, unsigned low, unsigned high) {
  if (i >= text.size()) return false;
  const auto byte = static_cast<unsigned char>(text[i]);
  return byte >= low && byte <= high;
}

// The character at `i`: a valid sequence, or the longest start of one that
// is still valid (at least one byte), to be replaced.
Character characterAt(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return {1, true};
  // The range of the second byte for each lead, so that overlong forms,
  // surrogates and code points beyond U+10FFFF fail there.
  unsigned length = 0, low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  if (!inRange(text, i + 1, low, high)) return {1, false};
  for (unsigned k = 2; k < length; ++k) {
    if (!inRange(text, i + k, 0x80, 0xBF)) return {k, false};
  }
  // U+FFFE and U+FFFF: EF BF BE and EF BF BF.
  if (lead == 0xEF && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
      static_cast<unsigned char>(text[i + 2]) >= 0xBE) {
    return {3, false};
  }
  return {length, true};
}

}  // namespace

std::string validUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Character c = characterAt(text, i);
    if (c.valid) {
      out.append(text.substr(i, c.length));
    } else {
      out.append(REPLACEMENT_CHARACTER);
    }
    i += c.length;
  }
  return out;
}

std::size_t utf8CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += characterAt(text, i).length) ++count;
  return count;
}

}  // namespace text
