#include "app/parameter_options.h"

#include <unistd.h>

#include <iostream>

#include "sweep/progress.h"
#include "sweep/table_writers.h"

namespace app {
namespace {

// Lens options the design requires, which a parameter may give instead.
constexpr sweep::Parameter REQUIRED[] = {sweep::Parameter::Eps, sweep::Parameter::Radius,
                                         sweep::Parameter::EdgeDistance, sweep::Parameter::EdgeThickness};

// Options of the design command for the files of one lens.
constexpr const char* ONE_LENS_FILES[] = {"--stl", "--segments", "--scale", "--rays"};

bool given(const CLI::App& command, std::string_view option) {
  const CLI::Option* found = command.get_option_no_throw(std::string(option));
  return found != nullptr && found->count() > 0;
}

bool contains(const std::vector<sweep::Parameter>& parameters, sweep::Parameter parameter) {
  for (const auto p : parameters) {
    if (p == parameter) return true;
  }
  return false;
}

}  // namespace

void addParameterDesignOptions(CLI::App& command, DesignOptions& options, bool lensFiles) {
  addDesignOptions(command, options);
  for (const auto parameter : REQUIRED) {
    command.get_option(std::string(sweep::infoOf(parameter).option))->required(false);
  }
  for (const char* name : ONE_LENS_FILES) {
    if (lensFiles) break;
    if (auto* option = command.get_option_no_throw(name)) command.remove_option(option);
  }
  // The frequency may be a parameter: its pairing with the unit and the feeds is checked after parsing.
  CLI::Option* unit = command.get_option("--unit");
  options.frequencyOption->remove_needs(unit);
  unit->remove_needs(options.frequencyOption);
  if (auto* aperture = command.get_option_no_throw("--aperture")) options.frequencyOption->remove_needs(aperture);
}

void checkParameters(const CLI::App& command, const DesignOptions& options,
                     const std::vector<sweep::Parameter>& parameters, const std::string& option) {
  for (const auto parameter : parameters) {
    const auto& info = sweep::infoOf(parameter);
    if (info.option != "--feed" && given(command, info.option)) {
      throw CLI::ValidationError(option, std::string(info.name) + " given once is expected, got it also as " +
                                             std::string(info.option));
    }
  }
  for (const auto parameter : REQUIRED) {
    const auto& info = sweep::infoOf(parameter);
    if (!given(command, info.option) && !contains(parameters, parameter)) {
      throw CLI::RequiredError(std::string(info.option) + " (or " + option + " " + std::string(info.name) + "=...)");
    }
  }
  const bool sphere = options.surface == "sphere";
  const bool center = given(command, "--center") || contains(parameters, sweep::Parameter::Center);
  if (sphere && !center) throw CLI::RequiredError("--center (with --surface sphere)");
  if (!sphere && center) throw CLI::ValidationError("--center", "applies to --surface sphere only");
  const bool frequency = given(command, "--frequency") || contains(parameters, sweep::Parameter::Frequency);
  if (frequency != given(command, "--unit")) {
    throw CLI::ValidationError(option, "--frequency and --unit together is expected");
  }
  const bool feeds = !options.apertures.empty();
  if (frequency && !feeds) throw CLI::ValidationError("--frequency", "a feed (--aperture) to go with it is expected");
  for (const auto parameter : {sweep::Parameter::FeedBeamwidth, sweep::Parameter::FeedLevel}) {
    if (contains(parameters, parameter) && !feeds) {
      throw CLI::ValidationError(option, std::string(sweep::infoOf(parameter).name) +
                                             " needs a feed (--aperture) to change");
    }
  }
  for (const auto parameter : {sweep::Parameter::ApertureDiameter, sweep::Parameter::CenterThickness,
                               sweep::Parameter::LossTangent}) {
    if (contains(parameters, parameter)) {
      throw CLI::ValidationError(option, std::string(sweep::infoOf(parameter).name) +
                                             " is not yet an option of the design");
    }
  }
  if (options.stepOption->count() == 0 && options.samplesOption->count() == 0) {
    throw CLI::RequiredError("--step or --samples");
  }
}

sweep::DesignCase designCaseOf(const DesignOptions& o) {
  sweep::DesignCase design;
  design.lens = lensRequestOf(o);
  if (o.stepOption->count() > 0) design.step = o.step;
  design.samples = o.samples;
  for (const auto& text : o.apertures) design.feeds.push_back(*readFeed(text));
  if (!o.unit.empty()) {
    design.metresPerUnit = metresPerUnit(o.unit);
    if (o.frequencyOption->count() > 0) design.frequencyGHz = o.frequency;
  }
  return design;
}

void setParameterOption(CLI::App& command, DesignOptions& options, sweep::Parameter parameter, double value) {
  const std::string text = sweep::shortest(value);
  if (parameter == sweep::Parameter::FeedBeamwidth || parameter == sweep::Parameter::FeedLevel) {
    for (auto& feed : options.apertures) {
      const auto comma = feed.find(',');
      feed = parameter == sweep::Parameter::FeedBeamwidth ? text + feed.substr(comma)
                                                           : feed.substr(0, comma + 1) + text;
    }
    return;
  }
  CLI::Option* option = command.get_option(std::string(sweep::infoOf(parameter).option));
  option->clear();
  option->add_result(text);
  option->run_callback();
}

void addRunOptions(CLI::App& command, RunOptions& options) {
  command.add_option("--jobs", options.jobs, "Threads evaluating the points (default: every core)")
      ->check(wholeBetween(1, 1024));
  command.add_flag("--quiet", options.quiet, "No progress line on standard error");
}

ProgressLine::ProgressLine(bool quiet) : enabled_(!quiet && ::isatty(2) != 0) {}

void ProgressLine::show(std::size_t done, std::size_t total, double seconds) {
  if (!enabled_) return;
  std::cerr << '\r' << sweep::progressText(done, total, seconds) << "\033[K" << std::flush;
  shown_ = true;
}

void ProgressLine::finish() {
  if (shown_) std::cerr << '\n';
  shown_ = false;
}

}  // namespace app
