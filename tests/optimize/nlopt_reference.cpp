// The engine the program had while it linked NLopt, kept as the reference
// the program's own copy of COBYLA is held against.
#include "nlopt_reference.h"

#if LENS_HAVE_NLOPT_REFERENCE

#include <algorithm>

#include <nlopt.hpp>

namespace lenstest {
namespace {

// NLopt asks for the objective and each constraint apart, at the same
// point: the point's values are asked for once and kept.
class PointValues {
 public:
  PointValues(std::size_t dimension, std::size_t constraints, const optimize::LocalEvaluate& evaluate)
      : evaluate_(evaluate), x_(dimension), constraints_(constraints) {}

  void at(const double* x) {
    if (known_ && std::equal(x, x + x_.size(), x_.begin())) return;
    known_ = false;
    std::copy_n(x, x_.size(), x_.begin());
    if (!evaluate_(x_, objective_, constraints_)) throw nlopt::forced_stop();
    known_ = true;
  }

  static double objective(unsigned, const double* x, double*, void* data) {
    auto* self = static_cast<PointValues*>(data);
    self->at(x);
    return self->objective_;
  }

  struct Constraint {
    PointValues* values;
    std::size_t index;
  };
  static double constraint(unsigned, const double* x, double*, void* data) {
    const auto* ref = static_cast<Constraint*>(data);
    ref->values->at(x);
    return ref->values->constraints_[ref->index];
  }

 private:
  const optimize::LocalEvaluate& evaluate_;
  std::vector<double> x_;
  double objective_ = 0.0;
  std::vector<double> constraints_;
  bool known_ = false;
};

}  // namespace

void nloptSearch(const optimize::LocalProblem& problem, const optimize::LocalEvaluate& evaluate) {
  const auto n = static_cast<unsigned>(problem.start.size());
  PointValues values(n, problem.constraints, evaluate);
  nlopt::opt opt(nlopt::LN_COBYLA, n);
  opt.set_lower_bounds(std::vector<double>(n, 0.0));
  opt.set_upper_bounds(std::vector<double>(n, 1.0));
  opt.set_min_objective(&PointValues::objective, &values);
  std::vector<PointValues::Constraint> constraints;
  for (std::size_t i = 0; i < problem.constraints; ++i) constraints.push_back({&values, i});
  for (auto& c : constraints) opt.add_inequality_constraint(&PointValues::constraint, &c, 0.0);
  opt.set_xtol_abs(1e-10);
  opt.set_ftol_abs(1e-12);
  opt.set_maxeval(2000);
  opt.set_initial_step(std::vector<double>(n, problem.step));
  std::vector<double> x = problem.start;
  double best = 0.0;
  try {
    opt.optimize(x, best);
  } catch (const std::exception&) {
    // A forced stop or a run cut short by rounding: the best point seen stands.
  }
}

}  // namespace lenstest

#endif
