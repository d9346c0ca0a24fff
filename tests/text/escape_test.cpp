// One escaping for the SVG pages, the charts and the HTML report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/escape.h"
#include "text/utf8.h"

namespace {

TEST(EscapeXml, MarkupAsEntitiesControlsDroppedUtf8Repaired) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"a<b & c>d", "a&lt;b &amp; c&gt;d"},
      {"\"quoted\" 'text'", "&quot;quoted&quot; &#39;text&#39;"},
      {"&amp;", "&amp;amp;"},  // escaped once more: the text is taken as it is
      // XML 1.0 forbids most control characters: tab and line feed stay.
      {"bell\x07 and tab\t", "bell and tab\t"},
      {"two\nlines", "two\nlines"},
      {"cr\r nul" + std::string(1, '\0') + " esc\x1b del\x7f", "cr nul esc del"},
      {"caf\xc3\xa9 \xf0\x9f\x93\x90", "caf\xc3\xa9 \xf0\x9f\x93\x90"},  // UTF-8 passes
      // Damaged UTF-8: one U+FFFD for each maximal damaged part, so the page stays XML.
      {"caf\xe9", "caf\xef\xbf\xbd"},                                  // a Latin-1 byte
      {"cut \xe2\x82", "cut \xef\xbf\xbd"},                            // a cut sequence
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},            // a surrogate
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                          // an overlong '/'
      {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // beyond U+10FFFF
      {"\xef\xbf\xbe\xef\xbf\xbf", "\xef\xbf\xbd\xef\xbf\xbd"},              // noncharacters XML forbids
      {"\x80" "a", "\xef\xbf\xbd" "a"},                                      // a stray continuation byte
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(text::escapeXml(c.in), c.out) << c.in;
}

TEST(Utf8CharacterCount, CountsWhatValidUtf8Holds) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"", 0}, {"abc", 3}, {"caf\xc3\xa9", 4}, {"\xf0\x9f\x93\x90", 1}, {"caf\xe9", 4}, {"\xc0\xaf", 2},
  };
  for (const auto& [in, count] : cases) {
    EXPECT_EQ(text::utf8CharacterCount(in), count) << in;
    EXPECT_EQ(text::utf8CharacterCount(text::validUtf8(in)), count) << in;
  }
}

}  // namespace
