// Text from plot files and file names, which may hold any byte, made into
// valid UTF-8 for an XML page: each damaged sequence (a stray continuation
// byte, an overlong form, a surrogate, a code point beyond U+10FFFF, a cut
// sequence) becomes one U+FFFD, the way the Unicode standard recommends
// (maximal subparts); the noncharacters U+FFFE and U+FFFF, which XML does
// not allow, become U+FFFD too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

inline constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

std::string validUtf8(std::string_view text);

// The characters validUtf8(text) holds.
std::size_t utf8CharacterCount(std::string_view text);

}  // namespace text
