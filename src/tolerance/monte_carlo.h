// A Monte Carlo study of a design: every trial draws the varied parameters
// from their distributions, designs and analyses that lens alone (as a sweep's
// point), and takes Ruze's loss of a random surface error off its gain. The
// trials' rows become CSV and JSON tables, and the figures' statistics and the
// yield against requirements.
//
// A trial's values depend on (seed, trial index) alone, and the trials run
// through sweep::runPoints, so the rows are bit for bit the same on any
// number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sweep/design_evaluator.h"
#include "sweep/parallel_run.h"
#include "sweep/table_writers.h"
#include "tolerance/draws.h"
#include "tolerance/statistics.h"

namespace tolerance {

inline constexpr std::size_t MAX_TRIALS = 1000000;

// A bound on a figure, as optimize's constraints: "gain>=20" holds for a
// trial when it holds for every feed's row.
struct Requirement {
  std::size_t column = 0;  // in the trials' figures
  bool atMost = false;
  double value = 0.0;
  std::string text;  // as given
};

struct Study {
  std::vector<Distribution> distributions;  // each parameter once
  std::size_t trials = 0;
  std::uint64_t seed = 1;
  std::optional<double> surfaceRms;  // in the design's unit: a face's or the thickness's error
  std::vector<Requirement> requirements;
};

// Ruze's loss of gain in dB (0 or less) for a random error of `rms` along
// the rays through a lens of index n at that wavelength (same unit):
// 10 log10 exp(-(2 pi (n - 1) rms / wavelength)^2).
double ruzeLossDb(double rms, double n, double wavelength);

// The values of a trial, one per distribution, in the study's order.
void drawTrial(const Study& study, std::size_t trial, std::span<double> values);

// A trial's design: the base with the drawn values; its rows as a sweep's,
// with the surface's loss taken off gain and directivity and a column for it.
// A drawn value the parameter does not take (a normal's tail beyond eps = 1)
// gives rows without figures, whose status says so.
class TrialEvaluator : public sweep::Evaluator {
 public:
  TrialEvaluator(sweep::DesignCase base, const Study& study);

  sweep::DesignCase caseAt(std::span<const double> values) const { return design_.caseAt(values); }
  // The figures' columns, those of the design at the distributions' centres.
  const std::vector<sweep::Column>& columns() const { return columns_; }
  std::vector<sweep::Row> evaluate(std::span<const double> values) const override;

 private:
  std::vector<sweep::Parameter> parameters_;
  sweep::DesignEvaluator design_;
  std::optional<double> surfaceRms_;
  std::vector<sweep::Column> columns_;
  int gain_ = -1, directivity_ = -1;
};

// The layout of the trials' tables: the trial's index and drawn values, then a sweep row.
sweep::TableLayout trialLayout(const Study& study, const TrialEvaluator& evaluator, const sweep::DesignCase& base,
                               const std::string& lengthUnit);

// The trials' rows as they come, in trial order: the tables' text in blocks,
// each figure's values per feed, and which trials met the requirements.
class TrialResults {
 public:
  TrialResults(const Study& study, const sweep::TableLayout& layout, std::size_t feeds, bool csv, bool json);

  void add(std::size_t trial, std::span<const double> values, const std::vector<sweep::Row>& rows);
  bool blockReady() const;
  std::string takeCsv();
  std::string takeJson();
  // Closes the JSON: the trials done, whether every trial was, the statistics and yields.
  void finishJson(bool complete);

  std::size_t trials() const { return trials_; }
  std::size_t withLens() const { return withLens_; }
  // The statistics of figure `column` of feed `feed` (0 without feeds).
  FigureStatistics statistics(std::size_t feed, std::size_t column) const;
  // Each requirement's yield, then (with more than one) all together.
  std::vector<Yield> yields() const;

  // The summary's lines.
  std::string summaryText(const std::string& lengthUnit) const;

 private:
  const Study& study_;
  const sweep::TableLayout& layout_;
  std::size_t feeds_ = 1;
  bool keepCsv_ = false, keepJson_ = false, firstJsonRow_ = true;
  std::string csv_, json_;
  std::vector<std::vector<std::vector<double>>> figures_;  // [feed][column][trial]
  std::vector<std::size_t> passed_;                         // per requirement, then all together
  std::size_t trials_ = 0, withLens_ = 0;
};

// Runs the study's trials on control.jobs threads, handing each trial's rows
// to `results` in order; `flush` is called whenever a block of text is ready.
sweep::RunOutcome runTrials(const Study& study, const sweep::Evaluator& evaluator, const sweep::RunControl& control,
                            TrialResults& results, const std::function<void()>& flush);

}  // namespace tolerance
