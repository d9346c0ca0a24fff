// The `tolerance` subcommand: every option of `design`, the distributions of
// the varied parameters, a surface error, and the statistics and yields of a
// seeded Monte Carlo of trials run on every core; the trials' rows as CSV and
// JSON. An interrupt completes the tables with the trials finished so far.
#include "app/tolerance_command.h"

#include <iostream>
#include <string>
#include <vector>

#include "app/design_options.h"
#include "app/output_run.h"
#include "app/parameter_options.h"
#include "app/radiation_options.h"
#include "files/exit_status.h"
#include "files/output_files.h"
#include "optimize/problem.h"
#include "text/escape.h"
#include "tolerance/monte_carlo.h"

namespace app {
namespace {

// The distributions of both options, each parameter once.
std::vector<tolerance::Distribution> readDistributions(const ToleranceOptions& t) {
  std::vector<tolerance::Distribution> distributions;
  const auto read = [&](const std::vector<std::string>& texts, tolerance::Shape shape, const char* option) {
    for (const auto& text : texts) {
      std::string error;
      const auto d = tolerance::readDistribution(shape, text, error);
      if (!d) throw Refused(option, error + ", got " + text::quoted(text));
      for (const auto& other : distributions) {
        if (other.parameter == d->parameter) {
          throw Refused(option, "each parameter once is expected, got " +
                                    std::string(sweep::infoOf(d->parameter).name) + " twice");
        }
      }
      distributions.push_back(*d);
    }
  };
  read(t.normal, tolerance::Shape::Normal, "--vary-normal");
  read(t.uniform, tolerance::Shape::Uniform, "--vary-uniform");
  return distributions;
}

// The option that gives the parameters, for the request's refusals.
std::string givingOption(const ToleranceOptions& t) { return t.normal.empty() ? "--vary-uniform" : "--vary-normal"; }

void checkStudy(const pipeline::DesignRequest& request, const ToleranceOptions& t,
                const std::vector<tolerance::Distribution>& distributions) {
  std::vector<ParameterValues> values;
  for (const auto& d : distributions) {
    const bool normal = d.shape == tolerance::Shape::Normal;
    // A normal's tails reach any value: the mean stands for it here, and a
    // trial that draws a value the parameter does not take says so in its row.
    values.push_back({d.parameter, normal ? std::vector<double>{d.first} : std::vector<double>{d.first, d.second}});
  }
  checkParameters(request, t.run, values, givingOption(t));
}

std::vector<tolerance::Requirement> readRequirements(const ToleranceOptions& t,
                                                     const std::vector<sweep::Column>& columns) {
  std::vector<tolerance::Requirement> requirements;
  for (const auto& text : t.requirements) {
    std::string error;
    const auto bound = optimize::readConstraint(text, error);
    if (!bound) throw Refused("--require", error + ", got " + text::quoted(text));
    const int column = sweep::columnIndex(columns, bound->figure);
    if (column < 0) {
      std::string names;
      for (const auto& c : columns) names += (names.empty() ? "" : ", ") + c.key;
      throw Refused("--require",
                    "a figure of the design (" + names + ") is expected, got " + text::quoted(bound->figure));
    }
    requirements.push_back({static_cast<std::size_t>(column), bound->atMost, bound->value, text});
  }
  return requirements;
}

void claimTrialTables(files::OutputFiles& files, const pipeline::DesignRequest& request) {
  try {
    claimFeedTables(files, request);
    files.claim(fileOf("--csv"), request.outputs.csv, files::Content::Text);
    files.claim(fileOf("--json"), request.outputs.json, files::Content::Text);
  } catch (const files::OutputRefusal& refusal) {
    throw Refused(refusal.what());
  }
}

int runTrialsAndWrite(pipeline::DesignRequest request, const ToleranceOptions& t, files::OutputFiles& files) {
  tolerance::Study study;
  study.distributions = readDistributions(t);
  checkStudy(request, t, study.distributions);
  study.trials = static_cast<std::size_t>(t.trials);
  study.seed = static_cast<std::uint64_t>(t.seed);
  study.surfaceRms = t.surfaceRms;
  claimTrialTables(files, request);
  readFeedTables(request);

  pipeline::DesignRequest rows = request;
  rows.analysis.wantField = false;
  if (!t.run.patterns) rows.patternStepDeg.reset();
  // A trial's analysis looks at the stop request too, so a long trial ends soon.
  rows.analysis.stopRequested = [&files] { return files.stopSignal() != 0; };
  if (t.surfaceRms && !pipeline::withGain(rows)) {
    throw Refused::needing("--surface-rms", "a feed, --frequency and --unit (the gain it lowers)");
  }
  const tolerance::TrialEvaluator evaluator(rows, study);
  study.requirements = readRequirements(t, evaluator.columns());
  const sweep::TableLayout layout = tolerance::trialLayout(study, evaluator, rows, request.unit);

  const pipeline::Outputs& o = request.outputs;
  files.finishOutputsOnStop();
  std::ostream* csv = o.csv.empty() ? nullptr : &files.stream(fileOf("--csv"));
  std::ostream* json = o.json.empty() ? nullptr : &files.stream(fileOf("--json"));
  tolerance::TrialResults results(study, layout, rows.analysis.feeds.size(), csv != nullptr, json != nullptr);
  const auto flush = [&] {
    if (csv) *csv << results.takeCsv();
    if (json) *json << results.takeJson();
  };

  ProgressLine progress(t.run.quiet);
  sweep::RunControl control;
  control.jobs = sweep::jobsFor(t.run.jobs);
  control.stopRequested = [&files] { return files.stopSignal() != 0; };
  control.progress = [&](std::size_t done, std::size_t total, double seconds) { progress.show(done, total, seconds); };
  const auto outcome = tolerance::runTrials(study, evaluator, control, results, flush);
  progress.finish();

  results.finishJson(!outcome.stopped);
  flush();
  if (outcome.stopped) {
    files.commit();
    return stoppedBySignal("after " + std::to_string(outcome.done) + " of " + std::to_string(study.trials) +
                           " trials; the tables hold the trials finished so far");
  }
  files.summary() << results.summaryText(request.unit);
  files.commit();
  return files::EXIT_DONE;
}

}  // namespace

int runTolerance(const pipeline::DesignRequest& request, const ToleranceOptions& options) {
  return runWithOutputFiles([&](files::OutputFiles& files) { return runTrialsAndWrite(request, options, files); });
}

}  // namespace app
