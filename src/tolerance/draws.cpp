/*
 * Draws reproducible random values for tolerance trials and reads the distributions they come
 * from. uniformAt hashes seed, trial, slot and k through nested mixes into a double in (0, 1).
 * standardNormalAt takes draws 0 and 1 of one slot, and drawValue scales a uniform or a normal by
 * a Distribution. readDistribution parses "NAME=A,B" text and stops at the first check that fails,
 * with error saying what was expected.
 */
#include "tolerance/draws.h"

#include <cmath>
#include <numbers>

#include "text/numbers.h"

namespace tolerance {
namespace {

// SplitMix64's finaliser: a bijection of 64 bits whose every output bit
// depends on every input bit.
std::uint64_t mix(std::uint64_t x) {
  // Without this constant a 0 input would stay 0 through the xor-shifts and multiplies.
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

}  // namespace

// The nesting fixes each counter's role, so swapping trial and slot gives different numbers.
double uniformAt(std::uint64_t seed, std::uint64_t trial, std::uint64_t slot, std::uint64_t k) {
  // Each counter is folded in through the mix, so neighbouring counters give unrelated numbers.
  const std::uint64_t bits = mix(mix(mix(mix(seed) ^ trial) ^ slot) ^ k);
  // The top 53 bits, centred in their interval: never 0, never 1.
  return (static_cast<double>(bits >> 11) + 0.5) * 0x1.0p-53;
}

double standardNormalAt(std::uint64_t seed, std::uint64_t trial, std::uint64_t slot) {
  const double u1 = uniformAt(seed, trial, slot, 0), u2 = uniformAt(seed, trial, slot, 1);
  // Only the cosine branch is used, so one slot gives one normal. The smallest u1 is 0.5·2^-53 =
  // 2^-54, so the result is at most sqrt(108·ln 2) ≈ 8.65 in magnitude.
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

double Distribution::centre() const { return shape == Shape::Normal ? first : 0.5 * (first + second); }

std::optional<Distribution> readDistribution(Shape shape, const std::string& text, std::string& error) {
  const bool normal = shape == Shape::Normal;
  const std::size_t equals = text.find('=');
  // The comma is searched from '=' on. For "eps=2.5,0.1", equals is 3 and comma is 7, so the
  // numbers read are "2.5" and "0.1".
  const std::size_t comma = text.find(',', equals == std::string::npos ? 0 : equals);
  if (equals == std::string::npos || comma == std::string::npos) {
    error = normal ? "NAME=MEAN,SD is expected" : "NAME=LOW,HIGH is expected";
    return std::nullopt;
  }
  const auto parameter = sweep::parameterNamed(std::string_view(text).substr(0, equals));
  if (!parameter) {
    error = "a parameter name (" + sweep::parameterNames() + ") before '=' is expected";
    return std::nullopt;
  }
  const auto first = text::readNumber(std::string_view(text).substr(equals + 1, comma - equals - 1));
  const auto second = text::readNumber(std::string_view(text).substr(comma + 1));
  if (!first || !second) {
    error = normal ? "two numbers MEAN,SD are expected" : "two numbers LOW,HIGH are expected";
    return std::nullopt;
  }
  if (normal ? !(*second >= 0.0) : !(*first <= *second)) {
    error = normal ? "a standard deviation of 0 or more is expected" : "LOW at most HIGH is expected";
    return std::nullopt;
  }
  const auto& info = sweep::infoOf(*parameter);
  // For a normal, only the mean is checked against the parameter, since the standard deviation is
  // not one of its values.
  if (!info.accepts(*first) || (!normal && !info.accepts(*second))) {
    error = (normal ? "a mean of " : "ends of ") + std::string(info.name) + (normal ? " that is " : " that are ") +
            std::string(info.expected) + (normal ? " is expected" : " are expected");
    return std::nullopt;
  }
  return Distribution{*parameter, shape, *first, *second};
}

double drawValue(const Distribution& d, std::uint64_t seed, std::uint64_t trial, std::uint64_t slot) {
  if (d.shape == Shape::Normal) return d.first + d.second * standardNormalAt(seed, trial, slot);
  // With LOW equal to HIGH every draw is LOW.
  return d.first + (d.second - d.first) * uniformAt(seed, trial, slot, 0);
}

}  // namespace tolerance
