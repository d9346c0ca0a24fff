/*
 * Writes one plot file's SVG page through the command's output files. The plot file is opened with
 * a stop check, planned, and held to the largest output size. Its warnings are then reported, and
 * the page is written under the pageRole text it was claimed with.
 */
#include "app/svg_pages.h"

#include <ostream>

#include "files/messages.h"
#include "svg/render.h"

namespace app {

std::string pageRole(const std::string& plotFile) { return "the page of " + text::quoted(plotFile); }

bool writePage(files::OutputFiles& files, const std::string& plotFile, std::ostream& errors) {
  try {
    // A stop is seen between the reads of a large file, not only between files.
    svg::PlotFile file(plotFile, [&files] { files.throwIfStopped(); });
    const svg::PagePlan plan = file.plan();
    if (plan.bytesAtMost > files::MAX_OUTPUT_BYTES) {
      throw files::OutputRefusal(pageRole(plotFile) + " may take " + files::sizeText(plan.bytesAtMost) +
                                   ", more than the 2 GiB a file may take");
    }
    for (const std::string& warning : plan.warnings) {
      errors << "lensdesign: " << text::escaped(plotFile) << ": " << warning << '\n';
    }
    files.write(pageRole(plotFile), [&](std::ostream& out) { file.write(plan, out); });
    return true;
  } catch (const svg::RenderError& error) {
    errors << "lensdesign: " << text::escaped(error.what()) << '\n';
    return false;
  }
}

}  // namespace app
