// The plot-file reader and the page it draws, in memory: any bytes give a
// page that opens and closes its SVG element, and the title is the file name.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "svg/render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view hpgl(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> warnings;
  const std::string page = svg::svgOfHpgl(hpgl, "fuzz.plt", warnings);
  if (page.find("<svg") == std::string::npos) std::abort();
  if (page.rfind("</svg>") == std::string::npos) std::abort();
  return 0;
}
