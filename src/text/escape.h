// Text made safe inside an XML or HTML element or a quoted attribute: the
// SVG pages, the charts and the report all escape through this one function.
//   - the text is first made valid UTF-8 (text::validUtf8);
//   - & < > " ' become &amp; &lt; &gt; &quot; &#39; (&#39; rather than &apos;,
//     which HTML 4 lacks);
//   - tab and line feed stay; every other control character (C0 and DEL) is
//     dropped, since XML 1.0 forbids most of them and HTML reports them as
//     errors. A carriage return is dropped too: XML would turn it into a
//     line feed anyway.
#pragma once

#include <string>
#include <string_view>

namespace text {

std::string escapeXml(std::string_view text);

// Message and summary text that shows every byte it was given: what a user
// typed or named may hold any byte, and a line for the terminal must neither
// hide part of it nor carry raw control bytes. Every byte outside printable
// ASCII is written as \xHH and the backslash itself as \\; nothing is
// dropped, so a NUL cuts nothing.
std::string escaped(std::string_view text);

// The text quoted for a message: 'text', escaped.
std::string quoted(std::string_view text);

}  // namespace text
