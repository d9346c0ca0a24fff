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

// The same fields appended to a record under construction, for records built
// in one buffer without a string per field.
void appendF(std::string& out, int w, int d, float value);
void appendE(std::string& out, int w, int d, float value);
void appendI(std::string& out, int w, int32_t value);
void appendA(std::string& out, int w, std::string_view text);
void appendX(std::string& out, int n);

// Fields as record parts: Channels::write appends them straight into its
// record, where F(...) and the others would each build a string first.
struct FieldF {
  int w;
  int d;
  float value;
};
struct FieldE {
  int w;
  int d;
  float value;
};
struct FieldI {
  int w;
  int32_t value;
};
struct FieldX {
  int n;
};

inline void appendPart(std::string& out, std::string_view text) { out.append(text); }
inline void appendPart(std::string& out, char c) { out.push_back(c); }
inline void appendPart(std::string& out, const FieldF& f) { appendF(out, f.w, f.d, f.value); }
inline void appendPart(std::string& out, const FieldE& f) { appendE(out, f.w, f.d, f.value); }
inline void appendPart(std::string& out, const FieldI& f) { appendI(out, f.w, f.value); }
inline void appendPart(std::string& out, const FieldX& f) { appendX(out, f.n); }

// Line end inside a record, the "/" of a layout.
inline constexpr std::string_view NL = "\n";

// A free-form value as the echo of a reply shows it: integers plainly,
// reals in the fewest digits that read back to the same value.
std::string freeValue(int32_t value);
std::string freeValue(float value);

}  // namespace records
