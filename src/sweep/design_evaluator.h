// The evaluation of a design at a point: the parameters' values applied to a
// copy of the base design, which is then designed and analysed alone.
#pragma once

#include <span>
#include <vector>

#include "sweep/design_case.h"
#include "sweep/parallel_run.h"
#include "sweep/parameters.h"

namespace sweep {

class DesignEvaluator : public Evaluator {
 public:
  DesignEvaluator(DesignCase base, std::vector<Parameter> parameters)
      : base_(std::move(base)), parameters_(std::move(parameters)) {}

  // The design at a point.
  DesignCase caseAt(std::span<const double> values) const {
    DesignCase design = base_;
    for (std::size_t i = 0; i < parameters_.size(); ++i) apply(parameters_[i], values[i], design);
    return design;
  }
  std::vector<Row> evaluate(std::span<const double> values) const override {
    return sweep::evaluate(caseAt(values));
  }

 private:
  DesignCase base_;
  std::vector<Parameter> parameters_;
};

}  // namespace sweep
