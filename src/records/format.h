// Fields of console and file records: Fw.d, Ew.d, Iw, Aw, nX.
// A number too wide for its field comes out as a field full of asterisks, and
// so does a field with a negative decimal count; a width of 0 or less gives an
// empty field. Every field kind follows these rules for every argument.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace records {

// Fixed point: w columns, d decimals, right-aligned.
std::string F(int w, int d, float value);
// Scientific: one digit before the point, d after it, four-character
// exponent (E+01), right-aligned in w columns.
std::string E(int w, int d, float value);
// Integer right-aligned in w columns.
std::string I(int w, int32_t value);
// Text cut or blank-padded to exactly w characters.
std::string A(int w, std::string_view text);
// n blanks.
std::string X(int n);

// Line end inside a record, the "/" of a layout.
inline constexpr std::string_view NL = "\n";

// A free-form value as the echo of a reply shows it: integers plainly,
// reals in the fewest digits that read back to the same value.
std::string freeValue(int32_t value);
std::string freeValue(float value);

}  // namespace records
