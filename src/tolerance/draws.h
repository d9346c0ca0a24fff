// The values a trial draws: each varied parameter's distribution, and the
// uniform numbers they come from.
//
// Every number is a function of (seed, trial, slot, k) alone, a counter-based
// stream: a trial draws the same values whichever thread runs it and however
// many trials came before, and adding a distribution leaves the others'
// values as they were. No state, no I/O.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sweep/parameters.h"

namespace tolerance {

// A uniform number in (0, 1), never 0 or 1, for the k-th draw of a slot of a trial.
double uniformAt(std::uint64_t seed, std::uint64_t trial, std::uint64_t slot, std::uint64_t k);

// A standard normal number by Box and Muller's transform of two uniforms.
double standardNormalAt(std::uint64_t seed, std::uint64_t trial, std::uint64_t slot);

enum class Shape { Normal, Uniform };

// Normal: first the mean, second the standard deviation (0 or more).
// Uniform: first the low end, second the high end (at least the low end).
struct Distribution {
  sweep::Parameter parameter;
  Shape shape = Shape::Normal;
  double first = 0.0, second = 0.0;

  // The value the trials centre on: the mean, or the middle of the range.
  double centre() const;
};

// "NAME=MEAN,SD" (normal) or "NAME=LOW,HIGH" (uniform): a parameter's name,
// two numbers, the spread 0 or more (LOW at most HIGH), the mean (both
// ends) a value the parameter takes; or nothing, with `error` saying what was
// expected.
std::optional<Distribution> readDistribution(Shape shape, const std::string& text, std::string& error);

// The value of the distribution in slot `slot` of trial `trial`.
double drawValue(const Distribution& distribution, std::uint64_t seed, std::uint64_t trial, std::uint64_t slot);

}  // namespace tolerance
