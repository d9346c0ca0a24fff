// Fields of console and file records: Fw.d, Ew.d, Iw, Aw, nX.
// A number too wide for its field comes out as a field full of asterisks, and
// so does a field with a negative decimal count; a width of 0 or less gives an
// empty field. Every field kind follows these rules for every argument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Fields as record parts: Channels::write puts them straight into the
// buffer of its record, where F(...) and the others would each build a string
// first.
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

// The same fields written at p, each exactly fieldSize(w) characters (the
// room must be there); they return the end of what they wrote.
char* putF(char* p, int w, int d, float value);
char* putE(char* p, int w, int d, float value);
char* putI(char* p, int w, int32_t value);
char* putX(char* p, int n);

// Every field takes exactly its width, or nothing for a width of 0 or less,
// so that a record's length is known before it is built.
constexpr size_t fieldSize(int w) { return w > 0 ? static_cast<size_t>(w) : 0; }

inline size_t partSize(std::string_view text) { return text.size(); }
inline size_t partSize(char) { return 1; }
inline size_t partSize(const FieldF& f) { return fieldSize(f.w); }
inline size_t partSize(const FieldE& f) { return fieldSize(f.w); }
inline size_t partSize(const FieldI& f) { return fieldSize(f.w); }
inline size_t partSize(const FieldX& f) { return fieldSize(f.n); }

char* putText(char* p, std::string_view text);

inline char* putPart(char* p, std::string_view text) { return putText(p, text); }
inline char* putPart(char* p, char c) {
  *p = c;
  return p + 1;
}
inline char* putPart(char* p, const FieldF& f) { return putF(p, f.w, f.d, f.value); }
inline char* putPart(char* p, const FieldE& f) { return putE(p, f.w, f.d, f.value); }
inline char* putPart(char* p, const FieldI& f) { return putI(p, f.w, f.value); }
inline char* putPart(char* p, const FieldX& f) { return putX(p, f.n); }

// The length of a record made of these parts.
template <class... Parts>
size_t partsSize(const Parts&... parts) {
  return (partSize(parts) + ... + size_t{0});
}

// The parts one after another from p on (partsSize(parts...) characters);
// returns their end.
template <class... Parts>
char* putParts(char* p, const Parts&... parts) {
  ((p = putPart(p, parts)), ...);
  return p;
}

// The parts one after another at the end of out, which grows by exactly
// their length.
template <class... Parts>
void appendParts(std::string& out, const Parts&... parts) {
  const size_t start = out.size();
  out.resize(start + partsSize(parts...));
  try {
    putParts(out.data() + start, parts...);
  } catch (...) {
    out.resize(start);  // no half-built record is left behind
    throw;
  }
}

// Line end inside a record, the "/" of a layout.
inline constexpr std::string_view NL = "\n";

// A free-form value as the echo of a reply shows it: integers plainly,
// reals in the fewest digits that read back to the same value.
std::string freeValue(int32_t value);
std::string freeValue(float value);

}  // namespace records
