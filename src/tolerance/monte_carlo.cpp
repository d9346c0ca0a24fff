/*
 * Runs a Monte Carlo tolerance study. drawTrial fills a trial's values from the Study's
 * distributions, and TrialEvaluator turns them into rows of figures. It gives a refusal row when a
 * drawn value is not one the parameter takes, and takes Ruze's surface loss off gain and
 * directivity when an rms is given. runTrials drives sweep::runPoints with both and hands each
 * trial to TrialResults. TrialResults buffers CSV and JSON text in blocks for the flush callback,
 * keeps each feed's figures per column and counts requirement passes. finishJson ends the JSON
 * with statistics and yields, and summaryText gives the same for the terminal.
 */
#include "tolerance/monte_carlo.h"

#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "optimize/problem.h"
#include "radiation/design_patterns.h"

namespace tolerance {
namespace {

// Marks a figure a trial did not give.
constexpr double NONE = std::numeric_limits<double>::quiet_NaN();
// blockReady turns true once the buffered CSV and JSON together reach 65536 bytes.
constexpr std::size_t BLOCK_BYTES = 1u << 16;

std::vector<sweep::Parameter> parametersOf(const Study& study) {
  std::vector<sweep::Parameter> parameters;
  for (const auto& d : study.distributions) parameters.push_back(d.parameter);
  return parameters;
}

std::vector<double> centresOf(const Study& study) {
  std::vector<double> centres;
  for (const auto& d : study.distributions) centres.push_back(d.centre());
  return centres;
}

// "eps = 0.97 was drawn, a dielectric constant above 1 is expected"; empty when every value is taken.
std::string refusedDraw(const std::vector<sweep::Parameter>& parameters, std::span<const double> values) {
  // Goes through the parameters in study order, and the first value refused decides the text;
  // values needs at least as many entries as parameters.
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const auto& info = sweep::infoOf(parameters[i]);
    if (!info.accepts(values[i])) {
      return std::string(info.name) + " = " + sweep::shortest(values[i]) + " was drawn, " +
             std::string(info.expected) + " is expected";
    }
  }
  return {};
}

// The figures the summary tells of, in its order: gain, beam pointing, sidelobes.
bool isPointing(const sweep::Column& c) {
  // Matches by substring of the column key, so any key containing "pointing" or "squint" counts.
  return c.key.find("pointing") != std::string::npos || c.key.find("squint") != std::string::npos;
}
bool isSidelobe(const sweep::Column& c) { return c.key == "sidelobe" || c.key.find("peak_sidelobe") != std::string::npos; }

}  // namespace

double ruzeLossDb(double rms, double n, double wavelength) {
  // With n = 1.6, rms = 0.05 and wavelength 5 in the same unit, phase = 2π·0.6·0.01 ≈ 0.0377 and
  // the result is about −0.0062 dB, which is 10·log10(exp(−phase²)).
  const double phase = 2.0 * std::numbers::pi * (n - 1.0) * rms / wavelength;
  return -10.0 / std::numbers::ln10 * phase * phase;
}

void drawTrial(const Study& study, std::size_t trial, std::span<double> values) {
  // A parameter's slot is the parameter itself: its values do not depend on the others given.
  for (std::size_t i = 0; i < study.distributions.size(); ++i) {
    const auto& d = study.distributions[i];
    // Using the parameter rather than i as the slot means reordering the distributions leaves each
    // one's values as they were.
    values[i] = drawValue(d, study.seed, trial, static_cast<std::uint64_t>(d.parameter));
  }
}

TrialEvaluator::TrialEvaluator(sweep::DesignCase base, const Study& study)
    : parameters_(parametersOf(study)), design_(std::move(base), parameters_), surfaceRms_(study.surfaceRms) {
  // The columns come from the design at the distributions' centres; the figures of each trial's
  // rows are indexed by these columns.
  const std::vector<double> centres = centresOf(study);
  const sweep::DesignCase centre = design_.caseAt(centres);
  columns_ = sweep::designColumns(centre, centre.unit);
  gain_ = sweep::columnIndex(columns_, "gain");
  directivity_ = sweep::columnIndex(columns_, "directivity");
  // surface_loss is appended last, which summaryText relies on when it reads the last column for
  // the mean loss.
  if (surfaceRms_) columns_.push_back({"surface_loss", "db"});
}

std::vector<sweep::Row> TrialEvaluator::evaluate(std::span<const double> values) const {
  if (const std::string refusal = refusedDraw(parameters_, values); !refusal.empty()) {
    const sweep::DesignCase design = design_.caseAt(values);
    // A refused draw still builds the design to count its feeds: one row per feed, at least one,
    // each with the refusal and NaN in every column, surface_loss included.
    const std::size_t rows = design.analysis.feeds.empty() ? 1 : design.analysis.feeds.size();
    return std::vector<sweep::Row>(rows, sweep::Row{refusal, std::vector<double>(columns_.size(), NONE)});
  }
  const sweep::DesignCase design = design_.caseAt(values);
  std::vector<sweep::Row> rows = sweep::evaluate(design);
  if (!surfaceRms_) return rows;
  const double loss = ruzeLossDb(*surfaceRms_, std::sqrt(design.lens.shape.epsilon),
                                 radiation::wavelengthInUnits(design.analysis));
  for (auto& row : rows) {
    // A row that is not ok gets NaN added to gain and directivity and a NaN loss, so no loss is
    // shown for it.
    const double rowLoss = row.ok() ? loss : NONE;
    // gain_ and directivity_ are negative when the column is absent, and the addition is skipped.
    if (gain_ >= 0) row.figures[gain_] += rowLoss;
    if (directivity_ >= 0) row.figures[directivity_] += rowLoss;
    row.figures.push_back(rowLoss);
  }
  return rows;
}

sweep::TableLayout trialLayout(const Study& study, const TrialEvaluator& evaluator, const sweep::DesignCase& base,
                               const std::string& lengthUnit) {
  sweep::TableLayout layout;
  // "trial" comes first and then each distribution's column in study order, matching the shown
  // vector that add builds.
  layout.parameters.push_back("trial");
  for (const auto& d : study.distributions) layout.parameters.push_back(sweep::columnName(d.parameter, lengthUnit));
  layout.feeds = pipeline::hasFeeds(base);
  layout.figures = evaluator.columns();
  return layout;
}

TrialResults::TrialResults(const Study& study, const sweep::TableLayout& layout, std::size_t feeds, bool csv,
                           bool json)
    : study_(study), layout_(layout), feeds_(std::max<std::size_t>(feeds, 1)), keepCsv_(csv), keepJson_(json) {
  if (keepCsv_) csv_ = sweep::csvHeader(layout);
  if (keepJson_) json_ = sweep::jsonHead(layout);
  figures_.assign(feeds_, std::vector<std::vector<double>>(layout.figures.size()));
  // One counter per requirement, plus one for "all" only when there are two or more requirements.
  passed_.assign(study.requirements.size() + (study.requirements.size() > 1 ? 1 : 0), 0);
}

void TrialResults::add(std::size_t trial, std::span<const double> values, const std::vector<sweep::Row>& rows) {
  std::vector<double> shown{static_cast<double>(trial)};
  shown.insert(shown.end(), values.begin(), values.end());
  bool lens = true;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const sweep::Row& row = rows[r];
    // Feed numbers start at 1 when the layout has feeds, and are 0 otherwise.
    const std::size_t feed = layout_.feeds ? r + 1 : 0;
    if (keepCsv_) sweep::appendCsvRow(csv_, shown, feed, row);
    if (keepJson_) sweep::appendJsonRow(json_, layout_, shown, feed, row, firstJsonRow_);
    firstJsonRow_ = false;
    lens = lens && row.ok();
    // Rows past feeds_ are written to CSV and JSON but not kept for statistics.
    for (std::size_t c = 0; c < layout_.figures.size() && r < feeds_; ++c) {
      figures_[r][c].push_back(row.ok() ? row.figures[c] : NONE);
    }
  }
  bool all = true;
  for (std::size_t i = 0; i < study_.requirements.size(); ++i) {
    const Requirement& q = study_.requirements[i];
    const auto worst = optimize::worstFigure(rows, q.column, !q.atMost);
    // A trial without a worst value for the column fails that requirement.
    const bool met = worst && (q.atMost ? *worst <= q.value : *worst >= q.value);
    passed_[i] += met ? 1 : 0;
    all = all && met;
  }
  // With two requirements and a trial that meets both, the counters rise to {1, 1, 1}.
  if (study_.requirements.size() > 1 && all) ++passed_.back();
  // Counts only trials in which every row is ok.
  withLens_ += lens ? 1 : 0;
  ++trials_;
}

bool TrialResults::blockReady() const { return csv_.size() + json_.size() >= BLOCK_BYTES; }
// std::exchange leaves the buffer empty, so the next block starts from nothing.
std::string TrialResults::takeCsv() { return std::exchange(csv_, {}); }
std::string TrialResults::takeJson() { return std::exchange(json_, {}); }

// feed must be below feeds_ and column below the figure count; neither is checked.
FigureStatistics TrialResults::statistics(std::size_t feed, std::size_t column) const {
  return statisticsOf(figures_[feed][column]);
}

std::vector<Yield> TrialResults::yields() const {
  std::vector<Yield> out;
  for (const std::size_t passed : passed_) out.push_back({passed, trials_});
  return out;
}

void TrialResults::finishJson(bool complete) {
  if (!keepJson_) return;
  nlohmann::ordered_json figures = nlohmann::ordered_json::array();
  for (std::size_t f = 0; f < feeds_; ++f) {
    for (std::size_t c = 0; c < layout_.figures.size(); ++c) {
      const FigureStatistics s = statistics(f, c);
      nlohmann::ordered_json entry = {{"figure", layout_.figures[c].header()}};
      if (layout_.feeds) entry["feed"] = f + 1;
      entry.update({{"count", s.count}, {"mean", s.mean}, {"standard_deviation", s.standardDeviation},
                    {"p5", s.p5}, {"p50", s.p50}, {"p95", s.p95}});
      figures.push_back(entry);
    }
  }
  nlohmann::ordered_json yields = nlohmann::ordered_json::array();
  const std::vector<Yield> found = this->yields();
  for (std::size_t i = 0; i < found.size(); ++i) {
    nlohmann::ordered_json entry;
    if (i < study_.requirements.size()) {
      entry["requirement"] = study_.requirements[i].text;
    } else {
      entry["requirement"] = "all";
    }
    entry.update({{"passed", found[i].passed}, {"trials", found[i].trials}, {"share", found[i].share()},
                  {"standard_error", found[i].standardError()}});
    yields.push_back(entry);
  }
  nlohmann::ordered_json distributions = nlohmann::ordered_json::array();
  for (const auto& d : study_.distributions) {
    const bool normal = d.shape == Shape::Normal;
    distributions.push_back({{"parameter", sweep::infoOf(d.parameter).name},
                             {"shape", normal ? "normal" : "uniform"},
                             {normal ? "mean" : "low", d.first},
                             {normal ? "standard_deviation" : "high", d.second}});
  }
  // The text starts with "\n]," and ends the object with "}\n", so it belongs after the last add
  // and only once; surface_rms is null when no rms was given.
  json_ += "\n],\n\"trials\":" + std::to_string(trials_) + ",\n\"complete\":" + (complete ? "true" : "false") +
           ",\n\"seed\":" + std::to_string(study_.seed) + ",\n\"distributions\":" + distributions.dump() +
           ",\n\"surface_rms\":" + (study_.surfaceRms ? nlohmann::json(*study_.surfaceRms).dump() : "null") +
           ",\n\"statistics\":" + figures.dump() + ",\n\"yield\":" + yields.dump() + "}\n";
}

std::string TrialResults::summaryText(const std::string& lengthUnit) const {
  std::string out = fmt::format("Tolerance: {} trials, seed {}, {} with a lens\n", trials_, study_.seed, withLens_);
  for (const auto& d : study_.distributions) {
    const std::string name(sweep::infoOf(d.parameter).name);
    out += d.shape == Shape::Normal
               ? fmt::format("  {}: normal, mean {:.6g}, standard deviation {:.6g}\n", name, d.first, d.second)
               : fmt::format("  {}: uniform from {:.6g} to {:.6g}\n", name, d.first, d.second);
  }
  const std::string unit = lengthUnit.empty() ? "" : " " + lengthUnit;
  if (study_.surfaceRms) {
    // The surface loss is the last column of feed 0, as the constructor appended it.
    const auto loss = statistics(0, layout_.figures.size() - 1);
    out += fmt::format("  Surface error: {:.6g}{} rms, Ruze's loss of {:.4g} dB (mean) taken off gain and directivity\n",
                       *study_.surfaceRms, unit, loss.mean);
  }
  // Writes every matching column for every feed and returns whether any column matched, so the
  // caller can say that the figure is absent.
  const auto figureLines = [&](auto wanted) {
    bool any = false;
    for (std::size_t c = 0; c < layout_.figures.size(); ++c) {
      if (!wanted(layout_.figures[c])) continue;
      any = true;
      for (std::size_t f = 0; f < feeds_; ++f) {
        const FigureStatistics s = statistics(f, c);
        const std::string feed = feeds_ > 1 ? fmt::format(" (feed {})", f + 1) : "";
        out += fmt::format("  {}{}: mean {:.6g}, sd {:.4g}, 5% {:.6g}, 50% {:.6g}, 95% {:.6g} ({} trials)\n",
                           layout_.figures[c].header(), feed, s.mean, s.standardDeviation, s.p5, s.p50, s.p95,
                           s.count);
      }
    }
    return any;
  };
  if (!figureLines([](const sweep::Column& c) { return c.key == "gain"; })) {
    out += "  Gain: not among the figures (a feed, --frequency and --unit give it)\n";
  }
  if (!figureLines(isPointing)) out += "  Beam pointing: not among this design's figures\n";
  if (!figureLines(isSidelobe)) out += "  Sidelobes: not among the figures (--patterns gives them)\n";
  const std::vector<Yield> found = yields();
  for (std::size_t i = 0; i < found.size(); ++i) {
    // The entry past the requirements is the "all" counter.
    const std::string what = i < study_.requirements.size() ? study_.requirements[i].text : "of all requirements";
    out += fmt::format("  Yield {}: {:.2f}% +- {:.2f}% ({} of {})\n", what, 100.0 * found[i].share(),
                       100.0 * found[i].standardError(), found[i].passed, found[i].trials);
  }
  return out;
}

sweep::RunOutcome runTrials(const Study& study, const sweep::Evaluator& evaluator, const sweep::RunControl& control,
                            TrialResults& results, const std::function<void()>& flush) {
  // One point per trial, with as many values as distributions. After each trial is added, flush is
  // called once a block is ready, so the buffered text stays near one block.
  return sweep::runPoints(
      study.trials, study.distributions.size(),
      [&](std::size_t trial, std::span<double> values) { drawTrial(study, trial, values); }, evaluator, control,
      [&](std::size_t trial, std::span<const double> values, const std::vector<sweep::Row>& rows) {
        results.add(trial, values, rows);
        if (results.blockReady()) flush();
      });
}

}  // namespace tolerance
