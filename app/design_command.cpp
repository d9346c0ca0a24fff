#include "app/design_command.h"

namespace app {

void addDesignCommand(CLI::App& cli, int& status) {
  auto* design = cli.add_subcommand("design", "Design a lens from named options");
  design->callback([&status] { status = 0; });
}

}  // namespace app
