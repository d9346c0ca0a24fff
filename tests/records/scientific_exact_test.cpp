// The E field's digits against the general conversion of the standard
// library (std::to_chars of the double, which holds every float exactly):
// the same digits and the same rounding, ties to even, for millions of random
// floats, the ties themselves, the powers of ten and their neighbours, the
// ends of the float range and every decimal count the fields use.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "records/format.h"

namespace {

// The E field written independently: the standard conversion's mantissa, a
// four-character exponent, no minus sign on a printed zero, right-aligned or
// asterisks when too wide.
std::string referenceE(int w, int d, float value) {
  char buffer[256];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                    std::chars_format::scientific, d);
  const std::string text(buffer, result.ptr);
  const auto e = text.find('e');
  std::string body = text.substr(0, e);
  const std::string digits = text.substr(e + 2);
  if (digits.size() < 3) body += 'E';
  body += text[e + 1];
  if (digits.size() < 2) body += '0';
  body += digits;
  if (body[0] == '-' && body.find_first_of("123456789") == std::string::npos) body.erase(0, 1);
  if (static_cast<int>(body.size()) > w) return std::string(static_cast<size_t>(w), '*');
  return std::string(static_cast<size_t>(w) - body.size(), ' ') + body;
}

// Non-finite values are written as words, tested with the other fields.
void expectSame(int w, int d, float value) {
  if (!std::isfinite(value)) return;
  ASSERT_EQ(records::E(w, d, value), referenceE(w, d, value))
      << "E" << w << "." << d << " of " << std::hexfloat << value;
}

constexpr int WIDTH = 24;  // wide enough that every body shows
constexpr int DECIMALS[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};

TEST(ScientificExact, RandomBitPatternsEveryDecimalCount) {
  std::mt19937 random(20240611u);
  for (int i = 0; i < 2'000'000; ++i) {
    const float value = std::bit_cast<float>(static_cast<uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    const int d = DECIMALS[static_cast<size_t>(i) % std::size(DECIMALS)];
    expectSame(WIDTH, d, value);
  }
}

// The magnitudes of lens tables, tor files and plot scales, with the fields
// they are written in (E12.4, E15.5).
TEST(ScientificExact, RandomValuesOfTheCommonRange) {
  std::mt19937 random(7u);
  std::uniform_real_distribution<float> mantissa(1.0f, 10.0f);
  std::uniform_int_distribution<int> exponent(-12, 12);
  for (int i = 0; i < 3'000'000; ++i) {
    const float value = mantissa(random) * std::pow(10.0f, static_cast<float>(exponent(random)));
    expectSame(12, 4, i % 2 ? value : -value);
    if (i % 3 == 0) expectSame(15, 5, value);
  }
}

// Values halfway between two printed results: k + 1/2 units of the last
// digit, exact in binary (x.5, x.25, x.125 ...), and their float neighbours.
TEST(ScientificExact, TiesAndTheirNeighbours) {
  for (int d = 0; d <= 6; ++d) {
    for (uint32_t units = 1; units < 200000; units += (units < 2000 ? 1 : 37)) {
      for (int shift = -8; shift <= 8; ++shift) {
        const float tie = std::ldexp(static_cast<float>(units) + 0.5f, shift);
        for (const float value : {tie, std::nextafter(tie, 0.0f), std::nextafter(tie, 1e30f)}) {
          expectSame(WIDTH, d, value);
        }
      }
    }
  }
}

// Powers of ten and the floats around them, where the exponent changes and
// where rounding carries into a new leading digit (9.99995 -> 1.0000E+01).
TEST(ScientificExact, PowersOfTenAndCarries) {
  for (int p = -45; p <= 38; ++p) {
    const float power = std::pow(10.0f, static_cast<float>(p));
    float below = power;
    float above = power;
    for (int step = 0; step < 64; ++step) {
      for (const int d : DECIMALS) {
        expectSame(WIDTH, d, below);
        expectSame(WIDTH, d, above);
      }
      below = std::nextafter(below, 0.0f);
      above = std::nextafter(above, std::numeric_limits<float>::infinity());
    }
    for (const int d : {1, 3, 4, 5}) {
      const float nines = (10.0f - 0.5f * std::pow(10.0f, static_cast<float>(-d))) *
                          std::pow(10.0f, static_cast<float>(p));
      expectSame(WIDTH, d, nines);
      expectSame(WIDTH, d, std::nextafter(nines, 0.0f));
      expectSame(WIDTH, d, std::nextafter(nines, 1e38f));
    }
  }
}

TEST(ScientificExact, EndsOfTheRangeAndZeros) {
  const float cases[] = {0.0f,
                         -0.0f,
                         std::numeric_limits<float>::denorm_min(),
                         -std::numeric_limits<float>::denorm_min(),
                         std::numeric_limits<float>::min(),
                         std::nextafter(std::numeric_limits<float>::min(), 0.0f),
                         std::numeric_limits<float>::max(),
                         -std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::epsilon(),
                         1.0f,
                         -1.0f,
                         16777216.0f,
                         16777217.0f,
                         9.223372e18f,
                         1.8446744e19f,
                         1e-12f,
                         5.421011e-20f};
  for (const float value : cases) {
    for (const int d : DECIMALS) {
      expectSame(WIDTH, d, value);
      expectSame(12, d, value);  // narrow fields: asterisks at the same widths
      expectSame(d + 1, d, value);
    }
  }
}

// Every binary exponent, normal and subnormal, with the smallest, largest and
// a spread of mantissas: the integer arithmetic takes its 64-bit path where
// the numbers fit and its 128-bit path where they do not, and both must give
// the general conversion's digits at every edge between them.
TEST(ScientificExact, EveryBinaryExponentOnBothArithmeticPaths) {
  std::mt19937 random(1303u);
  for (uint32_t biased = 0; biased <= 254; ++biased) {
    uint32_t mantissas[] = {0u, 1u, 0x7fffffu, 0x400000u, 0x3fffffu, 0u, 0u, 0u};
    for (size_t i = 5; i < std::size(mantissas); ++i) mantissas[i] = random() & 0x7fffffu;
    for (const uint32_t mantissa : mantissas) {
      const float value = std::bit_cast<float>((biased << 23) | mantissa);
      for (const int d : DECIMALS) {
        expectSame(WIDTH, d, value);
        expectSame(WIDTH, d, -value);
        expectSame(12, d, value);
      }
    }
  }
}

}  // namespace
