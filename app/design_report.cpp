#include "app/design_report.h"

#include <filesystem>

namespace app {

std::vector<report::Option> optionsAsGiven(const CLI::App& command) {
  std::vector<report::Option> options;
  for (const CLI::Option* option : command.get_options()) {
    if (option->count() == 0 || option->get_name() == "--help") continue;
    const auto& values = option->results();
    if (values.empty() || option->get_type_size() == 0) {
      options.push_back({option->get_name(), ""});
      continue;
    }
    for (const std::string& value : values) options.push_back({option->get_name(), value});
  }
  return options;
}

std::string commandLine(const CLI::App& command, const std::vector<report::Option>& options) {
  std::string line = "lensdesign " + command.get_name();
  for (const report::Option& option : options) {
    line += ' ' + option.name;
    if (!option.value.empty()) line += ' ' + option.value;
  }
  return line;
}

std::vector<report::Figure> dimensionsOf(const lens::Design& design, const std::string& unit) {
  const lens::Sample& axis = design.samples.front();
  const lens::Sample& rim = design.samples.back();
  const double diameter = 2.0 * rim.r2;
  return {{"Aperture diameter", diameter, 6, unit, "design.aperture_diameter"},
          {"Focal distance (feed to vertex)", axis.z1, 6, unit, "design.focal_distance"},
          {"F/D", axis.z1 / diameter, 4, "", "design.f_over_d"},
          {"Centre thickness", axis.pathLength, 6, unit, "design.center_thickness"},
          {"Edge thickness (rim ray)", rim.pathLength, 6, unit, "design.edge_thickness"},
          {"Samples", static_cast<double>(design.samples.size()), 0, "", "design.samples"}};
}

report::WrittenFile writtenFile(const std::string& path, const std::string& reportPath, const std::string& role) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::absolute(fs::path(reportPath)).parent_path();
  const fs::path relative = fs::absolute(fs::path(path)).lexically_normal().lexically_relative(folder);
  return {relative.empty() ? path : relative.generic_string(), role};
}

}  // namespace app
