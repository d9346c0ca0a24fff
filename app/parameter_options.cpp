/*
 * Adapts the design command's options to commands whose parameters vary, and checks a parsed
 * request against those parameters' values. It also gives the run options, the message for a stop
 * and a progress line. addParameterDesignOptions runs while options are set up, and
 * checkParameters runs after parsing. ProgressLine is shown many times, then finished.
 */
#include "app/parameter_options.h"

#include <unistd.h>

#include <csignal>
#include <iostream>
#include <variant>

#include "files/stop_signals.h"
#include "radiation/feed.h"
#include "sweep/progress.h"
#include "sweep/table_writers.h"
#include "text/escape.h"

namespace app {
namespace {

using sweep::Parameter;

// Lens options the design requires, which a parameter may give instead (the
// request's validation then asks for one or the other).
constexpr Parameter REQUIRED[] = {Parameter::Eps, Parameter::EdgeDistance};

// Options of the design command for the files of one lens.
constexpr const char* ONE_LENS_FILES[] = {"--stl",         "--segments",  "--scale", "--rays",   "--pattern", "--pattern-svg",
                                          "--step-file",   "--dxf",       "--origin", "--3mf",  "--stl-unit",
                                          "--pattern-grid", "--grid-step"};

// Returns the first entry for the parameter, or nullptr when there is none.
const ParameterValues* find(const std::vector<ParameterValues>& parameters, Parameter parameter) {
  for (const auto& p : parameters) {
    if (p.parameter == parameter) return &p;
  }
  return nullptr;
}

// Every feed model with every beamwidth and level it will be given; a feed
// for the parameters that place the feeds.
void checkFeedValues(const pipeline::DesignRequest& request, const std::vector<ParameterValues>& parameters,
                     const std::string& option) {
  // Any parameter that places feeds needs a named feed, whether or not feed-beamwidth or
  // feed-level is given.
  for (const auto& p : parameters) {
    if (sweep::placesFeeds(p.parameter) && request.feedNames.empty()) {
      throw CLI::ValidationError(option, "a feed (--aperture or --feed) for " + std::string(sweep::infoOf(p.parameter).name) +
                                             " is expected");
    }
  }
  const auto* beamwidths = find(parameters, Parameter::FeedBeamwidth);
  const auto* levels = find(parameters, Parameter::FeedLevel);
  // Without either feed parameter there is nothing more to check.
  if (!beamwidths && !levels) return;
  if (request.feedNames.empty()) {
    throw CLI::ValidationError(option, "a feed (--aperture or --feed) for feed-beamwidth and feed-level is expected");
  }
  for (const radiation::Feed& model : request.analysis.feeds) {
    // Table feeds are refused because they have no beamwidth or level to vary.
    if (model.model == "table") {
      throw CLI::ValidationError(option, "feeds with a beamwidth and a level (not table:" + model.file +
                                             ") for feed-beamwidth and feed-level are expected");
    }
    // Every pairing of beamwidth and level is written as feed text and read back, and a missing
    // parameter falls back to the model's own value. Beamwidths 10 and 20 with a model level of
    // -10 give two texts, ending ":10,-10" and ":20,-10".
    const std::vector<double> bw = beamwidths ? beamwidths->values : std::vector<double>{model.beamwidthDeg};
    const std::vector<double> level = levels ? levels->values : std::vector<double>{model.levelDb};
    for (const double b : bw) {
      for (const double l : level) {
        const std::string text = model.model + ":" + sweep::shortest(b) + "," + sweep::shortest(l);
        const auto read = radiation::readFeedText(text);
        if (const auto* refusal = std::get_if<std::string>(&read)) {
          throw CLI::ValidationError(option, *refusal + ", got " + text::quoted(text));
        }
      }
    }
  }
}

}  // namespace

void addParameterDesignOptions(CLI::App& command, DesignOptions& options, RadiationOptions& radiation,
                               bool lensFiles) {
  addDesignOptions(command, options);
  addRadiationOptions(command, radiation);
  // A parameter may supply eps or the edge distance, so the options are no longer required and
  // validate asks for one or the other later.
  for (const auto parameter : REQUIRED) {
    command.get_option(std::string(sweep::infoOf(parameter).option))->required(false);
  }
  for (const char* name : ONE_LENS_FILES) {
    // With lensFiles true the loop breaks at once. Otherwise each one-lens file option that exists
    // is removed.
    if (lensFiles) break;
    if (auto* option = command.get_option_no_throw(name)) command.remove_option(option);
  }
  // The frequency may be a parameter: what goes with it is checked after parsing.
  CLI::Option* unit = command.get_option("--unit");
  CLI::Option* frequency = command.get_option("--frequency");
  // The needs links are removed in both directions, and also from --aperture and --loss-tangent,
  // since either side may come from a parameter.
  frequency->remove_needs(unit);
  unit->remove_needs(frequency);
  if (auto* aperture = command.get_option_no_throw("--aperture")) frequency->remove_needs(aperture);
  command.get_option("--loss-tangent")->remove_needs(frequency);
}

void checkParameters(const pipeline::DesignRequest& request, const RunOptions& run,
                     const std::vector<ParameterValues>& parameters, const std::string& option) {
  // Supplied tells validate which options the parameters give, and names the option to blame in
  // messages.
  pipeline::Supplied supplied;
  supplied.by = option;
  supplied.patterns = run.patterns;
  for (const auto& p : parameters) {
    const auto& info = sweep::infoOf(p.parameter);
    supplied.parameters.emplace_back(std::string(info.option), std::string(info.name));
  }
  if (const auto refusal = pipeline::validate(request, supplied)) throwRefusal(*refusal);
  checkFeedValues(request, parameters, option);
}

void addRunOptions(CLI::App& command, RunOptions& options) {
  // The value is limited to whole numbers from 1 to 1024.
  command.add_option("--jobs", options.jobs, "Threads evaluating the points (default: every core)")
      ->transform(wholeBetween(1, 1024));
  command.add_flag("--quiet", options.quiet, "No progress line on standard error");
  command.add_flag("--patterns", options.patterns, "Add the far-field figures: beamwidths, sidelobes, cross-polar peak");
}

int stoppedBySignal(const std::string& what) {
  const int signal = files::pendingStopSignal();
  // SIGINT is assumed when no signal was noted. The status is 128 plus the signal, so SIGINT (2)
  // gives 130.
  const char* name = files::signalName(signal != 0 ? signal : SIGINT);
  std::cout.flush();
  std::cerr << "lensdesign: stopped by " << name << "; " << what << '\n';
  return 128 + (signal != 0 ? signal : SIGINT);
}

// The line is shown only when not quiet and standard error is a terminal.
ProgressLine::ProgressLine(bool quiet) : enabled_(!quiet && ::isatty(2) != 0) {}

void ProgressLine::show(std::size_t done, std::size_t total, double seconds) {
  if (!enabled_) return;
  // The carriage return rewrites the same line, and ESC[K clears what is left of a longer earlier
  // text.
  std::cerr << '\r' << sweep::progressText(done, total, seconds) << "\033[K" << std::flush;
  shown_ = true;
}

// A newline is written only after something was shown, so a second call does nothing.
void ProgressLine::finish() {
  if (shown_) std::cerr << '\n';
  shown_ = false;
}

}  // namespace app
