#include "records/format.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace records {
namespace {

// Short copies and fills as a few fixed-size stores (overlapping where the
// length is not a power of two), where a call to the library for every field
// would cost more than the field; longer ones go to the library.
constexpr size_t SHORT = 16;

void copyShort(char* to, const char* from, size_t n) {
  if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

void copyBytes(char* to, const char* from, size_t n) {
  if (n <= SHORT) {
    copyShort(to, from, n);
  } else {
    std::memcpy(to, from, n);
  }
}

void fillBytes(char* to, char c, size_t n) {
  if (n <= SHORT) {
    const uint64_t run = 0x0101010101010101ull * static_cast<unsigned char>(c);
    char bytes[8];
    std::memcpy(bytes, &run, 8);
    if (n >= 8) {
      std::memcpy(to, bytes, 8);
      std::memcpy(to + n - 8, bytes, 8);
    } else if (n >= 4) {
      std::memcpy(to, bytes, 4);
      std::memcpy(to + n - 4, bytes, 4);
    } else if (n > 0) {
      to[0] = c;
      to[n / 2] = c;
      to[n - 1] = c;
    }
  } else {
    std::memset(to, c, n);
  }
}

// w characters of c at p.
char* putRepeated(char* p, int w, char c) {
  if (w <= 0) return p;
  fillBytes(p, c, static_cast<size_t>(w));
  return p + w;
}

char* putStars(char* p, int w) { return putRepeated(p, w, '*'); }

// body right-aligned in w columns, or asterisks when it is wider.
char* putRightAligned(char* p, int w, std::string_view body) {
  if (w <= 0) return p;
  const size_t width = static_cast<size_t>(w);
  if (body.size() > width) return putStars(p, w);
  const size_t blanks = width - body.size();
  fillBytes(p, ' ', blanks);
  copyBytes(p + blanks, body.data(), body.size());
  return p + width;
}

// Infinity and NaN as a Fortran runtime writes them, shortened to fit.
char* putNonFinite(char* p, int w, float value) {
  if (std::isnan(value)) return putRightAligned(p, w, "NaN");
  const bool negative = value < 0;
  const bool full = w >= 8 + (negative ? 1 : 0);
  if (negative) return putRightAligned(p, w, full ? "-Infinity" : "-Inf");
  return putRightAligned(p, w, full ? "Infinity" : "Inf");
}

// A minus sign only where a digit shows it is a negative number.
std::string_view withoutSignOfZero(std::string_view body) {
  if (!body.empty() && body[0] == '-' && body.find_first_of("123456789") == std::string_view::npos) {
    body.remove_prefix(1);
  }
  return body;
}

// Room for d decimals and every float in either notation.
constexpr int SMALL_DECIMALS = 64;
constexpr size_t FLOAT_ROOM = 64;

// A number's digits in the given notation with d decimals, written into
// buffer (which holds at least d + FLOAT_ROOM characters); nothing on failure.
size_t converted(char* buffer, size_t size, int d, float value, std::chars_format notation) {
  const auto result = std::to_chars(buffer, buffer + size, static_cast<double>(value), notation, d);
  if (result.ec != std::errc()) return 0;
  return static_cast<size_t>(result.ptr - buffer);
}

// Calls body(text) with the converted digits, on the stack for the usual
// decimal counts.
template <class Body>
bool withConverted(int d, float value, std::chars_format notation, Body body) {
  if (d <= SMALL_DECIMALS) {
    char buffer[SMALL_DECIMALS + FLOAT_ROOM];
    const size_t n = converted(buffer, sizeof buffer, d, value, notation);
    if (n == 0) return false;
    body(std::string_view(buffer, n));
    return true;
  }
  std::string buffer(static_cast<size_t>(d) + FLOAT_ROOM, '\0');
  const size_t n = converted(buffer.data(), buffer.size(), d, value, notation);
  if (n == 0) return false;
  body(std::string_view(buffer.data(), n));
  return true;
}

// Scientific digits by exact integer arithmetic, for the decimal counts and
// magnitudes that fit 128 bits: the float is m * 2^q exactly, and its d + 1
// significant digits are m * 2^q / 10^(k - d) rounded to nearest, ties to
// even, as the general conversion rounds. Other values return false.
constexpr int FAST_MAX_DECIMALS = 9;
constexpr int MAX_POWER = 19;

constexpr uint64_t POW10[MAX_POWER + 1] = {1ull,
                                           10ull,
                                           100ull,
                                           1000ull,
                                           10000ull,
                                           100000ull,
                                           1000000ull,
                                           10000000ull,
                                           100000000ull,
                                           1000000000ull,
                                           10000000000ull,
                                           100000000000ull,
                                           1000000000000ull,
                                           10000000000000ull,
                                           100000000000000ull,
                                           1000000000000000ull,
                                           10000000000000000ull,
                                           100000000000000000ull,
                                           1000000000000000000ull,
                                           10000000000000000000ull};

struct Scientific {
  uint64_t digits = 0;  // d + 1 digits, the first one not zero
  int exponent = 0;
};

// Bits of each power of ten, to tell whether a product fits 64 bits.
constexpr auto POW10_BITS = [] {
  std::array<int, MAX_POWER + 1> bits{};
  for (size_t k = 0; k < bits.size(); ++k) bits[k] = static_cast<int>(std::bit_width(POW10[k]));
  return bits;
}();

// A truncated quotient, its remainder compared against half the divisor
// (-1 below, 0 at, 1 above), and whether the remainder is zero.
struct Quotient {
  uint64_t whole = 0;
  int half = 0;
  bool exact = false;
};

template <class Unsigned>
Quotient quotientOf(Unsigned whole, Unsigned r, Unsigned den) {
  const Unsigned twice = r << 1;
  return {static_cast<uint64_t>(whole), twice < den ? -1 : (twice == den ? 0 : 1), r == 0};
}

// m * 2^q / 10^s in 128 bits; false when it does not fit them.
bool quotient128(uint64_t m, int q, int s, Quotient& out) {
  using u128 = unsigned __int128;
  if (q > 39 || q < -63) return false;
  u128 num = m;
  u128 den = 1;
  if (q >= 0) {
    num <<= q;
  } else {
    den <<= -q;
  }
  if (s >= 0) {
    den *= POW10[s];
  } else {
    num *= POW10[-s];
  }
  const u128 w = num / den;
  if (w > UINT64_MAX) return false;
  out = quotientOf(w, num - w * den, den);
  return true;
}

// The same in 64 bits, when the numerator fits them and the divisor fits 63
// (so that twice the remainder fits too): the usual case of lens tables and
// plot scales, where the divisor is often a power of two alone.
bool quotient64(uint64_t m, int q, int s, Quotient& out) {
  const int up = q > 0 ? q : 0;
  const int down = q < 0 ? -q : 0;
  const int numBits = static_cast<int>(std::bit_width(m)) + up + (s < 0 ? POW10_BITS[-s] : 0);
  const int denBits = down + (s > 0 ? POW10_BITS[s] : 0);
  if (numBits > 64 || denBits > 63) return false;
  const uint64_t num = (m << up) * (s < 0 ? POW10[-s] : 1u);
  if (s <= 0) {
    const uint64_t den = uint64_t{1} << down;
    out = quotientOf(num >> down, num & (den - 1), den);
    return true;
  }
  const uint64_t den = (uint64_t{1} << down) * POW10[s];
  const uint64_t whole = num / den;
  out = quotientOf(whole, num - whole * den, den);
  return true;
}

// m * 2^q / 10^s, truncated; false when it does not fit.
bool quotient(uint64_t m, int q, int s, Quotient& out) {
  if (s < -MAX_POWER || s > MAX_POWER) return false;
  return quotient64(m, q, s, out) || quotient128(m, q, s, out);
}

// The quotient by 10 more, from the quotient alone: the dropped digit and
// whether anything was left below it decide the comparison with the half.
Quotient tenthOf(const Quotient& x) {
  const uint64_t digit = x.whole % 10;
  const int half = digit > 5 ? 1 : (digit < 5 ? -1 : (x.exact ? 0 : 1));
  return {x.whole / 10, half, digit == 0 && x.exact};
}

bool fastScientific(float magnitude, int d, Scientific& out) {
  const uint32_t bits = std::bit_cast<uint32_t>(magnitude);
  const int biased = static_cast<int>(bits >> 23);
  const uint64_t m = biased == 0 ? (bits & 0x7fffffu) : ((bits & 0x7fffffu) | 0x800000u);
  const int q = biased == 0 ? -149 : biased - 150;
  const int binary = static_cast<int>(std::bit_width(m)) - 1 + q;  // 2^binary <= value
  // floor(binary * log10(2)), the decimal exponent or one below it.
  int k = (binary * 78913) >> 18;
  const uint64_t low = POW10[d];
  const uint64_t high = POW10[d + 1];
  Quotient x;
  for (int tries = 0;; ++tries) {
    if (tries > 2 || !quotient(m, q, k - d, x)) return false;
    if (x.whole >= high) {
      // One digit too many: the exponent was one below; drop the digit.
      ++k;
      if (x.whole / 10 < high) {
        x = tenthOf(x);
        break;
      }
    } else if (x.whole < low) {
      --k;
    } else {
      break;
    }
  }
  uint64_t whole = x.whole;
  if (x.half > 0 || (x.half == 0 && (whole & 1u) != 0)) ++whole;
  if (whole == high) {
    whole = low;
    ++k;
  }
  out.digits = whole;
  out.exponent = k;
  return true;
}

// "00" to "99", two digits at a time.
constexpr auto DIGIT_PAIRS = [] {
  std::array<char, 200> pairs{};
  for (size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The last `count` decimal digits of value, with leading zeros, ending at end;
// returns where they begin. value is left with the digits before them.
template <class Unsigned>
char* digitsBackwards(char* end, Unsigned& value, int count) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, &DIGIT_PAIRS[2 * static_cast<size_t>(value % 100)], 2);
    value /= 100;
  }
  if (count == 1) {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return end;
}

// The length of an E body from exact digits: sign, mantissa, E and a
// two-digit exponent.
size_t scientificLength(bool negative, int d) {
  return (negative ? 1u : 0u) + 1u + (d > 0 ? 1u + static_cast<size_t>(d) : 0u) + 4u;
}

// The body of an E field from exact digits, written backwards so that it
// ends at end; it takes scientificLength(negative, d) characters.
template <class Unsigned>
void scientificBody(char* end, bool negative, int d, Unsigned digits, int exponent) {
  uint32_t power = static_cast<uint32_t>(exponent < 0 ? -exponent : exponent);
  char* p = digitsBackwards(end, power, 2);
  *--p = exponent < 0 ? '-' : '+';
  *--p = 'E';
  if (d > 0) {
    p = digitsBackwards(p, digits, d);  // leaves the leading digit
    *--p = '.';
  }
  *--p = static_cast<char>('0' + digits);
  if (negative) *--p = '-';
}

// An E field from exact digits: the body right-aligned, or asterisks.
char* putScientific(char* p, int w, bool negative, int d, const Scientific& s) {
  const size_t width = static_cast<size_t>(w);
  const size_t length = scientificLength(negative, d);
  if (length > width) return putStars(p, w);
  fillBytes(p, ' ', width - length);
  // Up to nine digits in 32-bit arithmetic, which is quicker.
  if (s.digits <= UINT32_MAX) {
    scientificBody(p + width, negative, d, static_cast<uint32_t>(s.digits), s.exponent);
  } else {
    scientificBody(p + width, negative, d, s.digits, s.exponent);
  }
  return p + width;
}

// The E body from the general conversion: the mantissa as written, then a
// four-character exponent: E+01, or +100 once the exponent needs three digits.
char* putGeneralE(char* p, int w, int d, float value) {
  char* end = nullptr;
  withConverted(d, value, std::chars_format::scientific, [&](std::string_view text) {
    const auto e = text.find('e');
    std::string body(text.substr(0, e));
    const char sign = text[e + 1];
    const std::string_view digits = text.substr(e + 2);
    if (digits.size() < 3) {
      body += 'E';
      body += sign;
      if (digits.size() < 2) body += '0';
    } else {
      body += sign;
    }
    body += digits;
    end = putRightAligned(p, w, withoutSignOfZero(body));
  });
  return end != nullptr ? end : putStars(p, w);
}

}  // namespace

char* putF(char* p, int w, int d, float value) {
  if (w <= 0) return p;
  if (d < 0) return putStars(p, w);
  if (!std::isfinite(value)) return putNonFinite(p, w, value);
  // Every such text is longer than d, so a field narrower than d + 1 is
  // asterisks without converting.
  if (d >= w) return putStars(p, w);
  char* end = nullptr;
  withConverted(d, value, std::chars_format::fixed, [&](std::string_view text) {
    end = putRightAligned(p, w, withoutSignOfZero(text));
  });
  return end != nullptr ? end : putStars(p, w);
}

char* putE(char* p, int w, int d, float value) {
  if (w <= 0) return p;
  if (d < 0) return putStars(p, w);
  if (!std::isfinite(value)) return putNonFinite(p, w, value);
  if (d >= w) return putStars(p, w);
  if (d <= FAST_MAX_DECIMALS) {
    const float magnitude = std::fabs(value);
    // Zero, of either sign, shows no minus sign.
    if (magnitude == 0.0f) return putScientific(p, w, false, d, {});
    Scientific exact;
    if (fastScientific(magnitude, d, exact)) return putScientific(p, w, value < 0, d, exact);
  }
  return putGeneralE(p, w, d, value);
}

char* putI(char* p, int w, int32_t value) {
  if (w <= 0) return p;
  // The magnitude in unsigned arithmetic, where the smallest integer has one too.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // Columns left for the digits; ten always suffice.
  const int room = value < 0 ? w - 1 : w;
  if (room < 10 && (room <= 0 || magnitude >= POW10[room])) return putStars(p, w);
  char* const end = p + w;
  char* first = end;
  while (magnitude >= 100) {
    first -= 2;
    std::memcpy(first, &DIGIT_PAIRS[2 * (magnitude % 100)], 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    first -= 2;
    std::memcpy(first, &DIGIT_PAIRS[2 * magnitude], 2);
  } else {
    *--first = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--first = '-';
  fillBytes(p, ' ', static_cast<size_t>(first - p));
  return end;
}

char* putX(char* p, int n) { return putRepeated(p, n, ' '); }

char* putText(char* p, std::string_view text) {
  copyBytes(p, text.data(), text.size());
  return p + text.size();
}

void appendF(std::string& out, int w, int d, float value) { appendParts(out, FieldF{w, d, value}); }
void appendE(std::string& out, int w, int d, float value) { appendParts(out, FieldE{w, d, value}); }
void appendI(std::string& out, int w, int32_t value) { appendParts(out, FieldI{w, value}); }
void appendX(std::string& out, int n) { appendParts(out, FieldX{n}); }

void appendA(std::string& out, int w, std::string_view text) {
  if (w <= 0) return;
  const std::string_view cut = text.substr(0, static_cast<size_t>(w));
  out.append(cut);
  if (static_cast<int>(cut.size()) < w) out.append(static_cast<size_t>(w) - cut.size(), ' ');
}

std::string F(int w, int d, float value) {
  std::string field;
  appendF(field, w, d, value);
  return field;
}

std::string E(int w, int d, float value) {
  std::string field;
  appendE(field, w, d, value);
  return field;
}

std::string I(int w, int32_t value) {
  std::string field;
  appendI(field, w, value);
  return field;
}

std::string A(int w, std::string_view text) {
  std::string field;
  appendA(field, w, text);
  return field;
}

std::string X(int n) {
  std::string field;
  appendX(field, n);
  return field;
}

std::string freeValue(int32_t value) { return std::to_string(value); }

std::string freeValue(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace records
