#include "app/svg_command.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/exit_status.h"
#include "svg/render.h"

namespace app {
namespace {

struct SvgRequest {
  std::vector<std::string> plotFiles;
  std::string folder;  // empty: each page beside its plot file
};

// Renders every file, going on after a failure; prints the name of each page written.
int renderAll(const SvgRequest& request) {
  int status = EXIT_DONE;
  if (!request.folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(request.folder, error);
    if (error) {
      std::cerr << "lensdesign: cannot make the folder '" << request.folder << "': " << error.message() << '\n';
      return EXIT_IO_ERROR;
    }
  }
  for (const std::string& plotFile : request.plotFiles) {
    std::filesystem::path target = svg::svgNameFor(plotFile);
    if (!request.folder.empty()) target = std::filesystem::path(request.folder) / target.filename();
    try {
      for (const std::string& warning : svg::renderPlotFile(plotFile, target)) {
        std::cerr << "lensdesign: " << plotFile << ": " << warning << '\n';
      }
      std::cout << target.string() << '\n';
    } catch (const svg::RenderError& error) {
      std::cerr << "lensdesign: " << error.what() << '\n';
      status = EXIT_IO_ERROR;
    }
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
