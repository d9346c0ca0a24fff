#include "app/parameter_options.h"

#include <unistd.h>

#include <csignal>
#include <iostream>
#include <variant>

#include "files/stop_signals.h"
#include "sweep/progress.h"
#include "sweep/table_writers.h"

namespace app {
namespace {

using sweep::Parameter;

// Lens options the design requires, which a parameter may give instead.
constexpr Parameter REQUIRED[] = {Parameter::Eps, Parameter::EdgeDistance};
// Pairs of which the design takes exactly one, given or as a parameter.
constexpr std::pair<Parameter, Parameter> ONE_OF[] = {{Parameter::Radius, Parameter::ApertureDiameter},
                                                      {Parameter::EdgeThickness, Parameter::CenterThickness}};

// Options of the design command for the files of one lens.
constexpr const char* ONE_LENS_FILES[] = {"--stl",     "--segments",    "--scale", "--rays",     "--pattern",
                                          "--pattern-svg", "--step-file", "--dxf",  "--origin"};

bool given(const CLI::App& command, std::string_view option) {
  const CLI::Option* found = command.get_option_no_throw(std::string(option));
  return found != nullptr && found->count() > 0;
}

const ParameterValues* find(const std::vector<ParameterValues>& parameters, Parameter parameter) {
  for (const auto& p : parameters) {
    if (p.parameter == parameter) return &p;
  }
  return nullptr;
}

// Every feed model with every beamwidth and level it will be given.
void checkFeedValues(const RadiationOptions& r, const DesignOptions& o, const std::vector<ParameterValues>& parameters,
                     const std::string& option) {
  const auto* beamwidths = find(parameters, Parameter::FeedBeamwidth);
  const auto* levels = find(parameters, Parameter::FeedLevel);
  if (!beamwidths && !levels) return;
  if (o.apertures.empty() && r.feeds.empty()) {
    throw CLI::ValidationError(option, "a feed (--aperture or --feed) for feed-beamwidth and feed-level is expected");
  }
  std::vector<radiation::FeedText> models;
  for (const auto& text : o.apertures) {
    const auto feed = *readFeed(text);
    models.push_back({"cos-half", feed.beamwidth, feed.level, ""});
  }
  for (const auto& text : r.feeds) models.push_back(std::get<radiation::FeedText>(radiation::readFeedText(text)));
  for (const auto& model : models) {
    if (model.model == "table") {
      throw CLI::ValidationError(option, "feeds with a beamwidth and a level (not table:" + model.file +
                                             ") for feed-beamwidth and feed-level are expected");
    }
    const std::vector<double> bw = beamwidths ? beamwidths->values : std::vector<double>{model.beamwidthDeg};
    const std::vector<double> level = levels ? levels->values : std::vector<double>{model.levelDb};
    for (const double b : bw) {
      for (const double l : level) {
        const std::string text = model.model + ":" + sweep::shortest(b) + "," + sweep::shortest(l);
        const auto read = radiation::readFeedText(text);
        if (const auto* refusal = std::get_if<std::string>(&read)) {
          throw CLI::ValidationError(option, *refusal + ", got '" + text + "'");
        }
      }
    }
  }
}

}  // namespace

void addParameterDesignOptions(CLI::App& command, DesignOptions& options, RadiationOptions& radiation,
                               bool lensFiles) {
  addDesignOptions(command, options);
  addRadiationOptions(command, radiation, options);
  for (const auto parameter : REQUIRED) {
    command.get_option(std::string(sweep::infoOf(parameter).option))->required(false);
  }
  for (const char* name : ONE_LENS_FILES) {
    if (lensFiles) break;
    if (auto* option = command.get_option_no_throw(name)) command.remove_option(option);
  }
  // --rays is gone: a drawing of the design (a sweep's report) takes its default.
  if (!lensFiles) options.raysOption = nullptr;
  // The frequency may be a parameter: what goes with it is checked after parsing.
  CLI::Option* unit = command.get_option("--unit");
  options.frequencyOption->remove_needs(unit);
  unit->remove_needs(options.frequencyOption);
  if (auto* aperture = command.get_option_no_throw("--aperture")) options.frequencyOption->remove_needs(aperture);
  radiation.lossTangentOption->remove_needs(options.frequencyOption);
}

void checkParameters(const CLI::App& command, const DesignOptions& o, const RadiationOptions& r, const RunOptions& run,
                     const std::vector<ParameterValues>& parameters, const std::string& option) {
  for (const auto& p : parameters) {
    const auto& info = sweep::infoOf(p.parameter);
    if (info.option != "--feed" && given(command, info.option)) {
      throw CLI::ValidationError(option, std::string(info.name) + " given once is expected, got it also as " +
                                             std::string(info.option));
    }
  }
  for (const auto parameter : REQUIRED) {
    const auto& info = sweep::infoOf(parameter);
    if (!given(command, info.option) && !find(parameters, parameter)) {
      throw CLI::RequiredError(std::string(info.option) + " (or " + option + " " + std::string(info.name) + "=...)");
    }
  }
  for (const auto& [first, second] : ONE_OF) {
    const auto& a = sweep::infoOf(first);
    const auto& b = sweep::infoOf(second);
    const int count = (given(command, a.option) || find(parameters, first) ? 1 : 0) +
                      (given(command, b.option) || find(parameters, second) ? 1 : 0);
    if (count == 0) throw CLI::RequiredError(std::string(a.option) + " or " + std::string(b.option));
    if (count == 2) {
      throw CLI::ValidationError(option, "one of " + std::string(a.name) + " and " + std::string(b.name) +
                                             " is expected, got both");
    }
  }
  if (given(command, "--density") && !given(command, "--unit")) {
    throw CLI::ValidationError("--density", "needs --unit, the unit of the design's lengths");
  }
  const bool sphere = o.surface == "sphere";
  const bool center = given(command, "--center") || find(parameters, Parameter::Center);
  if (sphere && !center) throw CLI::RequiredError("--center (with --surface sphere)");
  if (!sphere && center) throw CLI::ValidationError("--center", "applies to --surface sphere only");
  const bool frequency = given(command, "--frequency") || find(parameters, Parameter::Frequency);
  if (frequency != given(command, "--unit")) {
    throw CLI::ValidationError(option, "--frequency and --unit together are expected");
  }
  const bool feeds = !o.apertures.empty() || !r.feeds.empty();
  if (!feeds) {
    for (const char* name : {"--frequency", "--loss-tangent", "--matching"}) {
      if (given(command, name)) throw CLI::RequiresError(name, "--aperture or --feed");
    }
  }
  if (run.patterns && !frequency) throw CLI::RequiresError("--patterns", "--frequency");
  const bool loss = given(command, "--loss-tangent") || find(parameters, Parameter::LossTangent);
  if (loss && !frequency) throw CLI::RequiresError("--loss-tangent", "--frequency");
  checkFeedValues(r, o, parameters, option);
  if (o.stepOption->count() == 0 && o.samplesOption->count() == 0) throw CLI::RequiredError("--step or --samples");
}

sweep::DesignCase designCaseOf(const DesignOptions& o, const RadiationOptions& r, const RunOptions& run,
                               std::string& ioError) {
  sweep::DesignCase design;
  design.lens = dimensionGoalsOf(o);
  if (o.densityOption->count() > 0) design.density = o.density;
  if (!o.unit.empty()) design.centimetresPerUnit = 100.0 * metresPerUnit(o.unit);
  if (o.stepOption->count() > 0) design.step = o.step;
  design.samples = o.samples;
  design.analysis = analysisRequestOf(o, r, ioError);
  design.analysis.wantField = false;
  if (o.frequencyOption->count() == 0) design.analysis.frequencyGHz.reset();
  if (run.patterns) design.patternStepDeg = r.thetaStep;
  return design;
}

void setParameterOption(CLI::App& command, DesignOptions& o, RadiationOptions& r, Parameter parameter,
                        double value) {
  if (parameter == Parameter::FeedBeamwidth || parameter == Parameter::FeedLevel) {
    for (auto& feed : o.apertures) {
      const auto comma = feed.find(',');
      feed = parameter == Parameter::FeedBeamwidth ? sweep::shortest(value) + feed.substr(comma)
                                                   : feed.substr(0, comma + 1) + sweep::shortest(value);
    }
    for (auto& text : r.feeds) {
      const auto model = std::get<radiation::FeedText>(radiation::readFeedText(text));
      if (model.model == "table") continue;
      radiation::FeedText changed = model;
      (parameter == Parameter::FeedBeamwidth ? changed.beamwidthDeg : changed.levelDb) = value;
      text = changed.model + ":" + sweep::shortest(changed.beamwidthDeg) + "," + sweep::shortest(changed.levelDb);
    }
    return;
  }
  CLI::Option* option = command.get_option(std::string(sweep::infoOf(parameter).option));
  option->clear();
  option->add_result(sweep::shortest(value));
  option->run_callback();
}

void addRunOptions(CLI::App& command, RunOptions& options) {
  command.add_option("--jobs", options.jobs, "Threads evaluating the points (default: every core)")
      ->check(wholeBetween(1, 1024));
  command.add_flag("--quiet", options.quiet, "No progress line on standard error");
  command.add_flag("--patterns", options.patterns, "Add the far-field figures: beamwidths, sidelobes, cross-polar peak");
}

int stoppedBySignal(const std::string& what) {
  const int signal = files::pendingStopSignal();
  const char* name = files::signalName(signal != 0 ? signal : SIGINT);
  std::cout.flush();
  std::cerr << "lensdesign: stopped by " << name << "; " << what << '\n';
  return 128 + (signal != 0 ? signal : SIGINT);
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
