// The `svg` subcommand's options, read into its request.
#include "app/svg_options.h"

#include <memory>

#include <CLI/CLI.hpp>

#include "app/design_options.h"
#include "app/svg_command.h"

namespace app {

// The request lives in a shared_ptr so that it outlives this function: CLI11 fills its fields
// while parsing, and the callback later reads it.
void addSvgCommand(CLI::App& cli, int& status) {
  auto request = std::make_shared<SvgRequest>();
  auto* command = cli.add_subcommand("svg", "Render plot files to SVG pages (NAME.svg beside each)");
  command->add_option("FILE.plt", request->plotFiles, "Plot files to render")->required()->type_name("");
  command->add_option("-o,--output-dir", request->folder, "Folder for the SVG pages (made if missing)")
      ->type_name("DIR")
      ->transform(fileName());
  // The callback runs only when `svg` was given, after parsing, so `status` must be an int that
  // outlives the parse.
  command->callback([request, &status] { status = renderAll(*request); });
}

}  // namespace app
