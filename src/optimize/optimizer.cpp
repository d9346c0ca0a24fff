#include "optimize/optimizer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <stdexcept>
#include <thread>

#include "radiation/stop_check.h"

namespace optimize {
namespace {

// What the local stage minimises where no lens exists, and the constraint
// value it sees there: far above any figure of a lens.
constexpr double PENALTY = 1e6;
// A constraint met to within this share of its bound counts as met, and as
// active when it is met with equality.
constexpr double MET = 1e-9;
constexpr double ACTIVE = 1e-6;

double scaleOf(double value) { return std::max(1.0, std::fabs(value)); }

// One evaluated point, scored.
struct Scored {
  std::vector<double> values;
  std::vector<sweep::Row> rows;
  std::optional<double> goal;
  std::vector<double> excess;  // per constraint: how far beyond its bound (<= 0 when met), NaN without a lens
  bool lens = false;
  bool feasible = false;
  double violation = std::numeric_limits<double>::infinity();  // sum of the relative excesses
  std::size_t order = 0;  // evaluation order within its stage, for ties
};

Scored score(const Problem& problem, std::vector<double> values, std::vector<sweep::Row> rows) {
  Scored s;
  s.values = std::move(values);
  s.goal = worstFigure(rows, problem.goal.column, problem.goal.maximize);
  s.lens = s.goal.has_value();
  s.violation = s.lens ? 0.0 : std::numeric_limits<double>::infinity();
  for (const auto& c : problem.constraints) {
    const auto figure = worstFigure(rows, c.column, !c.atMost);
    if (!figure) {
      s.lens = false;
      s.excess.push_back(NAN);
      s.violation = std::numeric_limits<double>::infinity();
      continue;
    }
    const double excess = c.atMost ? *figure - c.value : c.value - *figure;
    s.excess.push_back(excess);
    s.violation += std::max(0.0, excess) / scaleOf(c.value);
  }
  s.feasible = s.lens && s.violation <= MET * static_cast<double>(problem.constraints.size());
  s.rows = std::move(rows);
  return s;
}

// Whether a is the better point: feasible before infeasible, then by the
// goal, infeasible ones by their violation; ties to the earlier.
bool better(const Problem& problem, const Scored& a, const Scored& b) {
  if (a.feasible != b.feasible) return a.feasible;
  if (a.feasible) {
    const double ga = *a.goal, gb = *b.goal;
    if (ga != gb) return problem.goal.maximize ? ga > gb : ga < gb;
  } else if (a.violation != b.violation) {
    return a.violation < b.violation;
  }
  return a.order < b.order;
}

// Values of the free parameters at a point of the unit box.
std::vector<double> valuesAt(const Problem& problem, const double* unit) {
  std::vector<double> values(problem.free.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto& f = problem.free[i];
    values[i] = i < values.size() ? f.low + (f.high - f.low) * std::clamp(unit[i], 0.0, 1.0) : 0.0;
  }
  return values;
}

// A Latin hypercube of `count` points in the unit box of `dimensions`.
std::vector<double> latinHypercube(std::size_t count, std::size_t dimensions, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  const auto uniform = [&] { return static_cast<double>(random() >> 11) * 0x1.0p-53; };
  std::vector<double> points(count * dimensions);
  std::vector<std::size_t> strata(count);
  for (std::size_t d = 0; d < dimensions; ++d) {
    std::iota(strata.begin(), strata.end(), 0);
    for (std::size_t i = count - 1; i > 0; --i) std::swap(strata[i], strata[random() % (i + 1)]);
    for (std::size_t i = 0; i < count; ++i) {
      points[i * dimensions + d] = (static_cast<double>(strata[i]) + uniform()) / static_cast<double>(count);
    }
  }
  return points;
}

// One local run from a start in the unit box: the engine asks for points,
// this scores each one and keeps the best.
class LocalRun {
 public:
  LocalRun(const Problem& problem, const sweep::Evaluator& evaluator, const Settings& settings,
           std::atomic<std::size_t>& evaluations, const std::atomic<bool>& failed)
      : problem_(problem), evaluator_(evaluator), settings_(settings), evaluations_(evaluations), failed_(failed) {}

  std::optional<Scored> run(const std::vector<double>& start, double step) {
    const LocalProblem local{problem_.constraints.size(), start, step};
    settings_.localSearch(local, [this](std::span<const double> x, double& objective, std::span<double> constraints) {
      return evaluate(x, objective, constraints);
    });
    return best_;
  }

 private:
  bool evaluate(std::span<const double> x, double& objective, std::span<double> constraints) {
    if (failed_.load() || (settings_.stopRequested && settings_.stopRequested())) return false;
    auto values = valuesAt(problem_, x.data());
    auto rows = evaluator_.evaluate(values);
    evaluations_.fetch_add(1);
    Scored s = score(problem_, std::move(values), std::move(rows));
    s.order = order_++;
    objective = !s.goal ? PENALTY : problem_.goal.maximize ? -*s.goal : *s.goal;
    for (std::size_t i = 0; i < constraints.size(); ++i) {
      const double excess = s.excess[i];
      constraints[i] = std::isfinite(excess) ? excess / scaleOf(problem_.constraints[i].value) : PENALTY;
    }
    if (!best_ || better(problem_, s, *best_)) best_ = std::move(s);
    return true;
  }

  const Problem& problem_;
  const sweep::Evaluator& evaluator_;
  const Settings& settings_;
  std::atomic<std::size_t>& evaluations_;
  const std::atomic<bool>& failed_;
  std::optional<Scored> best_;
  std::size_t order_ = 0;
};

class UnitEvaluator : public sweep::Evaluator {
 public:
  UnitEvaluator(const Problem& problem, const sweep::Evaluator& inner) : problem_(problem), inner_(inner) {}
  std::vector<sweep::Row> evaluate(std::span<const double> unit) const override {
    return inner_.evaluate(valuesAt(problem_, unit.data()));
  }

 private:
  const Problem& problem_;
  const sweep::Evaluator& inner_;
};

}  // namespace

Outcome solve(const Problem& problem, const sweep::Evaluator& evaluator, const Settings& settings) {
  if (!settings.localSearch) throw std::invalid_argument("the optimiser was given no local search engine");
  const std::size_t n = problem.free.size();
  const std::size_t count = settings.globalPoints > 0 ? settings.globalPoints : 100 * n;
  const std::vector<double> sample = latinHypercube(count, n, settings.seed);

  // Global stage: every point of the sample, on every core.
  std::vector<Scored> global;
  global.reserve(count);
  sweep::RunControl control;
  control.jobs = settings.jobs;
  control.stopRequested = settings.stopRequested;
  control.progress = settings.progress;
  const UnitEvaluator unitEvaluator(problem, evaluator);
  const auto outcome = sweep::runPoints(
      count, n, [&](std::size_t i, std::span<double> v) { std::copy_n(&sample[i * n], n, v.begin()); },
      unitEvaluator, control, [&](std::size_t i, std::span<const double> unit, const std::vector<sweep::Row>& rows) {
        global.push_back(score(problem, valuesAt(problem, unit.data()), rows));
        global.back().order = i;
      });
  Outcome result;
  result.evaluations = outcome.done;
  if (outcome.stopped) {
    result.stopped = true;
    return result;
  }

  // Local stage: from the best few starts, each run alone.
  std::vector<std::size_t> ranked(global.size());
  std::iota(ranked.begin(), ranked.end(), 0);
  std::sort(ranked.begin(), ranked.end(),
            [&](std::size_t a, std::size_t b) { return better(problem, global[a], global[b]); });
  const std::size_t starts = std::min(settings.starts, ranked.size());
  const double step = 0.5 / std::pow(static_cast<double>(count), 1.0 / static_cast<double>(n));
  std::vector<std::optional<Scored>> finals(starts);
  std::atomic<std::size_t> next{0}, evaluations{0};
  // An engine that fails ends the other runs too; its error is the run's.
  std::atomic<bool> failed{false}, stoppedInside{false};
  std::vector<std::exception_ptr> errors(starts);
  const auto work = [&] {
    for (std::size_t s; (s = next.fetch_add(1)) < starts;) {
      std::vector<double> start(&sample[ranked[s] * n], &sample[ranked[s] * n] + n);
      try {
        finals[s] = LocalRun(problem, evaluator, settings, evaluations, failed).run(start, step);
      } catch (const radiation::Stopped&) {
        stoppedInside.store(true);  // a design's own stop check: a stop, not an error
        failed.store(true);
      } catch (...) {
        errors[s] = std::current_exception();
        failed.store(true);
      }
    }
  };
  {
    std::vector<std::jthread> threads;
    const unsigned helpers = std::min<unsigned>(settings.jobs, static_cast<unsigned>(starts));
    sweep::startHelpers(threads, helpers > 0 ? helpers - 1 : 0, work);
    work();
  }
  for (const auto& error : errors) {
    if (error) std::rethrow_exception(error);
  }
  result.evaluations += evaluations.load();
  if (stoppedInside.load() || (settings.stopRequested && settings.stopRequested())) {
    result.stopped = true;
    return result;
  }

  const Scored* best = global.empty() ? nullptr : &global[ranked.front()];
  for (const auto& candidate : finals) {
    // A local run's point beats the global one only when strictly better.
    if (candidate && best && better(problem, *candidate, *best) &&
        !(candidate->feasible == best->feasible && candidate->goal == best->goal &&
          candidate->violation == best->violation)) {
      best = &*candidate;
    }
  }
  for (const auto& s : global) result.lensFound = result.lensFound || s.lens;
  if (!best) return result;
  result.feasible = best->feasible;
  result.values = best->values;
  result.rows = best->rows;
  result.goal = best->goal;
  for (std::size_t i = 0; i < problem.constraints.size(); ++i) {
    const double excess = best->excess[i];
    const double scale = scaleOf(problem.constraints[i].value);
    result.active.push_back(std::isfinite(excess) && std::fabs(excess) <= ACTIVE * scale);
  }
  if (!result.feasible && best->lens) {
    double worst = -1.0;
    for (std::size_t i = 0; i < problem.constraints.size(); ++i) {
      const double relative = best->excess[i] / scaleOf(problem.constraints[i].value);
      if (relative > worst) {
        worst = relative;
        result.unmet = i;
      }
    }
  }
  return result;
}

}  // namespace optimize
