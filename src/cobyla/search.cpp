// The third-party header first: it renames its functions by macro, one of
// them `cobyla`, which is this namespace's name (undefined below).
extern "C" {
#include "cobyla.h"
}
#undef cobyla

#include "cobyla/search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <vector>

namespace cobyla {
namespace {

// COBYLA asks for the objective and each constraint apart, at the same
// point: the point's values are asked for once and kept. A stop asked for,
// or an error of `evaluate` (which must not cross the C code), is COBYLA's
// forced stop; the value it is given then is never used.
class PointValues {
 public:
  PointValues(std::size_t dimension, std::size_t constraints, const optimize::LocalEvaluate& evaluate)
      : evaluate_(evaluate), x_(dimension), constraints_(constraints) {}

  int forceStop = 0;
  std::exception_ptr error;

  bool at(const double* x) {
    if (known_ && std::equal(x, x + x_.size(), x_.begin())) return true;
    known_ = false;
    std::copy_n(x, x_.size(), x_.begin());
    bool goOn = false;
    try {
      goOn = evaluate_(x_, objective_, constraints_);
    } catch (...) {
      error = std::current_exception();
    }
    if (!goOn) {
      forceStop = 1;
      return false;
    }
    known_ = true;
    return true;
  }

  static double objective(unsigned, const double* x, double*, void* data) {
    auto* self = static_cast<PointValues*>(data);
    return self->at(x) ? self->objective_ : HUGE_VAL;
  }

  struct Constraint {
    PointValues* values;
    std::size_t index;
  };
  static double constraint(unsigned, const double* x, double*, void* data) {
    const auto* ref = static_cast<Constraint*>(data);
    return ref->values->at(x) ? ref->values->constraints_[ref->index] : HUGE_VAL;
  }

 private:
  const optimize::LocalEvaluate& evaluate_;
  std::vector<double> x_;
  double objective_ = 0.0;
  std::vector<double> constraints_;
  bool known_ = false;
};

}  // namespace

void search(const optimize::LocalProblem& problem, const optimize::LocalEvaluate& evaluate) {
  const auto n = static_cast<unsigned>(problem.start.size());
  if (n == 0) return;
  if (!std::all_of(problem.start.begin(), problem.start.end(), [](double x) { return x >= 0.0 && x <= 1.0; })) {
    throw std::invalid_argument("a local search must start in the unit box");
  }
  PointValues values(n, problem.constraints, evaluate);
  std::vector<PointValues::Constraint> refs;
  for (std::size_t i = 0; i < problem.constraints; ++i) refs.push_back({&values, i});
  // Each constraint met when <= 0, with no tolerance.
  std::vector<double> zeroTolerance(problem.constraints, 0.0);
  std::vector<nlopt_constraint> constraints;
  for (std::size_t i = 0; i < problem.constraints; ++i) {
    constraints.push_back({1, &PointValues::constraint, nullptr, nullptr, &refs[i], &zeroTolerance[i]});
  }
  const std::vector<double> lower(n, 0.0), upper(n, 1.0), step(n, problem.step), xtol(n, 1e-10);
  int evaluations = 0;
  char* message = nullptr;
  nlopt_stopping stop{};
  stop.n = n;
  stop.minf_max = -HUGE_VAL;
  stop.ftol_abs = 1e-12;
  stop.xtol_abs = xtol.data();
  stop.nevals_p = &evaluations;
  stop.maxeval = 2000;
  stop.force_stop = &values.forceStop;
  stop.stop_msg = &message;
  std::vector<double> x = problem.start;
  double best = HUGE_VAL;
  // Whatever it returns (done, a stop, a run cut short by rounding), the
  // optimiser has kept the best point seen.
  cobyla_minimize(n, &PointValues::objective, &values, static_cast<unsigned>(constraints.size()),
                  constraints.data(), 0, nullptr, lower.data(), upper.data(), x.data(), &best, &stop,
                  step.data());
  std::free(message);
  if (values.error) std::rethrow_exception(values.error);
}

}  // namespace cobyla
