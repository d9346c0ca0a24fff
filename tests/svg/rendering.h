// Outside tools for SVG pages: xmllint checks the XML, rsvg-convert renders
// it. Tests that need them skip with a message when they are not installed.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "outside_tools.h"

namespace lenstest {

#define LENS_REQUIRE_SVG_TOOLS()                                                           \
  do {                                                                                     \
    if (!::lenstest::commandInstalled("xmllint") ||                                        \
        !::lenstest::commandInstalled("rsvg-convert")) {                                   \
      GTEST_SKIP() << "xmllint or rsvg-convert is not installed (apt-get install "         \
                      "libxml2-utils librsvg2-bin); the SVG page was not checked";         \
    }                                                                                      \
  } while (0)

inline int statusOf(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// xmllint reads the file as well-formed XML.
inline bool wellFormedXml(const std::string& file) {
  return statusOf("xmllint --noout '" + file + "' > /dev/null 2>&1") == 0;
}

// Renders an SVG page into a PNG image at the given resolution; true on success.
inline bool renderSvg(const std::string& svgFile, const std::string& pngFile, int dotsPerInch) {
  const std::string dpi = std::to_string(dotsPerInch);
  return statusOf("rsvg-convert -d " + dpi + " -p " + dpi + " -b white -f png -o '" + pngFile +
                  "' '" + svgFile + "' > /dev/null 2>&1") == 0;
}

}  // namespace lenstest
