#include "app/svg_command.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/svg_pages.h"
#include "files/exit_status.h"
#include "files/output_files.h"
#include "svg/render.h"

namespace app {
namespace {

struct SvgRequest {
  std::vector<std::string> plotFiles;
  std::string folder;  // empty: each page beside its plot file
};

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
    throw CLI::ValidationError(refusal.what());
  }
}

// Renders every file, going on after a plot file it cannot read; prints the
// name of each page written. The pages are renamed into place together at the end.
int renderAll(const SvgRequest& request) {
  if (!request.folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(request.folder, error);
    if (error) {
      std::cerr << "lensdesign: cannot make the folder '" << request.folder << "': " << error.message() << '\n';
      return files::EXIT_IO_ERROR;
    }
  }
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
    files.commit();
  } catch (const files::StopRun& stop) {
    std::cout.flush();
    std::cerr << "lensdesign: " << (stop.status() == files::EXIT_IO_ERROR ? "input/output error: " : "") << stop.what()
              << '\n';
    return stop.status();
  }
  return status;
}

}  // namespace

void addSvgCommand(CLI::App& cli, int& status) {
  auto request = std::make_shared<SvgRequest>();
  auto* command = cli.add_subcommand("svg", "Render plot files to SVG pages (NAME.svg beside each)");
  command->add_option("FILE.plt", request->plotFiles, "Plot files to render")->required()->type_name("");
  command->add_option("-o,--output-dir", request->folder, "Folder for the SVG pages (made if missing)")
      ->type_name("DIR");
  command->callback([request, &status] { status = renderAll(*request); });
}

}  // namespace app
