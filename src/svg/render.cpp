#include "svg/render.h"

#include <fstream>
#include <iterator>

#include "svg/hpgl.h"
#include "svg/page.h"
#include "svg/svg_writer.h"

namespace svg {

std::string svgOfHpgl(std::string_view hpgl, std::string_view title,
                      std::vector<std::string>& warnings) {
  const Page page = drawPage(readHpgl(hpgl));
  warnings.insert(warnings.end(), page.warnings.begin(), page.warnings.end());
  return writeSvg(page, title);
}

std::filesystem::path svgNameFor(const std::filesystem::path& plotFile) {
  std::filesystem::path name = plotFile;
  if (name.extension() == ".svg") return name += ".svg";
  return name.replace_extension(".svg");
}

std::vector<std::string> renderPlotFile(const std::filesystem::path& plotFile,
                                        const std::filesystem::path& svgFile) {
  std::ifstream in(plotFile, std::ios::binary);
  if (!in) throw RenderError("cannot open plot file '" + plotFile.string() + "' for reading");
  const std::string hpgl{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw RenderError("cannot read plot file '" + plotFile.string() + "'");
  std::vector<std::string> warnings;
  const std::string page = svgOfHpgl(hpgl, plotFile.filename().string(), warnings);
  std::ofstream out(svgFile, std::ios::binary | std::ios::trunc);
  if (!out) throw RenderError("cannot open SVG file '" + svgFile.string() + "' for writing");
  out.write(page.data(), static_cast<std::streamsize>(page.size()));
  out.close();
  if (!out) throw RenderError("cannot write SVG file '" + svgFile.string() + "'");
  return warnings;
}

}  // namespace svg
