#include "app/svg_command.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/design_options.h"
#include "app/output_run.h"
#include "app/svg_pages.h"
#include "files/exit_status.h"
#include "files/messages.h"
#include "files/output_files.h"
#include "svg/render.h"

namespace app {
namespace {

std::string pageNameFor(const SvgRequest& request, const std::string& plotFile) {
  std::filesystem::path target = svg::svgNameFor(plotFile);
  if (!request.folder.empty()) target = std::filesystem::path(request.folder) / target.filename();
  return target.string();
}

// Every plot file is read and every page claimed before anything is drawn:
// a page that would overwrite a plot file, or another page, is refused.
void claimFiles(const SvgRequest& request, files::OutputFiles& files) {
  try {
    for (const std::string& plotFile : request.plotFiles) files.claimInput(PLOT_FILE_ROLE, plotFile);
    for (const std::string& plotFile : request.plotFiles) {
      files.claim(pageRole(plotFile), pageNameFor(request, plotFile), files::Content::Text);
    }
  } catch (const files::OutputRefusal& refusal) {
    throw Refused(refusal.what());
  }
}

// The folders made for the pages, removed again when the command writes nothing.
class MadeFolders {
 public:
  // Makes the folder and every missing one above it; an empty string or the reason it failed.
  std::string make(const std::filesystem::path& folder) {
    for (auto level = folder; !level.empty() && !std::filesystem::exists(level); level = level.parent_path()) {
      made_.push_back(level);
      if (level == level.parent_path()) break;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return error ? error.message() : std::string();
  }
  // Removes them, deepest first; one that holds something stays.
  void undo() {
    std::error_code ignored;
    for (const auto& level : made_) std::filesystem::remove(level, ignored);
    made_.clear();
  }

 private:
  std::vector<std::filesystem::path> made_;  // deepest first
};

// Renders every file, going on after a plot file it cannot read; prints the
// name of each page written. The pages are renamed into place together at the
// end; a folder made for them is removed again when none is written.
int renderInto(const SvgRequest& request, MadeFolders& made) {
  int status = files::EXIT_DONE;
  try {
    files::OutputFiles files(std::cout, std::cerr);
    claimFiles(request, files);
    std::vector<std::string> written;
    for (const std::string& plotFile : request.plotFiles) {
      files.throwIfStopped();
      if (writePage(files, plotFile, std::cerr)) {
        written.push_back(pageNameFor(request, plotFile));
      } else {
        status = files::EXIT_IO_ERROR;
      }
    }
    for (const std::string& page : written) files.summary() << page << '\n';
    if (files.commit().empty()) made.undo();
  } catch (const files::StopRun& stop) {
    made.undo();
    std::cout.flush();
    std::cerr << "lensdesign: " << (stop.status() == files::EXIT_IO_ERROR ? "input/output error: " : "") << stop.what()
              << '\n';
    return stop.status();
  }
  return status;
}

}  // namespace

int renderAll(const SvgRequest& request) {
  MadeFolders made;
  if (!request.folder.empty()) {
    const std::string problem = made.make(request.folder);
    if (!problem.empty()) {
      made.undo();
      std::cerr << "lensdesign: cannot make the folder " << text::quoted(request.folder) << ": " << problem << '\n';
      return files::EXIT_IO_ERROR;
    }
  }
  try {
    return renderInto(request, made);
  } catch (...) {
    made.undo();  // a refused command line: the folder goes too
    throw;
  }
}

}  // namespace app
