/*
 * Writes a solid request as line-based text and reads it back. The text holds the unit and axial
 * shift, then name, material and density lines, then the lens's two faces, each a point count
 * followed by one "z r" line per point. An optional "rim" block follows, then any number of
 * "layer" blocks with their own labels, permittivity and faces. Fields is a cursor handing out
 * fields ended by a blank or a line feed. Each read helper consumes exactly what its append helper
 * writes, in the same order.
 */
#include "lens/profile_text.h"

#include <cstdint>
#include <utility>

#include "numeric/number_text.h"
#include "text/numbers.h"

namespace lens {
namespace {

void appendFace(std::string& out, const std::vector<SectionPoint>& face) {
  out += std::to_string(face.size());
  out += '\n';
  for (const SectionPoint& p : face) {
    numeric::appendShortest(out, p.z);
    out += ' ';
    numeric::appendShortest(out, p.r);
    out += '\n';
  }
}

// Reads the text's fields in turn, each ended by a blank or a line feed.
class Fields {
 public:
  // The cursor points into the text, which must outlive it.
  explicit Fields(const std::string& text) : at_(text.data()), end_(text.data() + text.size()) {}

  std::optional<double> number() {
    const auto field = word();
    return field && !field->empty() ? text::readNumber(*field) : std::nullopt;
  }
  std::optional<int64_t> whole() {
    const auto field = word();
    return field && !field->empty() ? text::readWhole(*field) : std::nullopt;
  }
  std::optional<std::string> word() {
    const char* start = at_;
    while (at_ != end_ && *at_ != ' ' && *at_ != '\n') ++at_;
    // A field that reaches the end without a blank or line feed is refused, so the text must end
    // with a line feed. The terminator is consumed. Two terminators in a row give an empty field,
    // which number and whole refuse.
    if (at_ == end_) return std::nullopt;
    return std::string(start, at_++);
  }
  // The rest of the line, without its line feed.
  std::optional<std::string> restOfLine() {
    const char* start = at_;
    while (at_ != end_ && *at_ != '\n') ++at_;
    // Blanks are kept here, so a label may contain them.
    if (at_ == end_) return std::nullopt;
    return std::string(start, at_++);
  }
  bool atEnd() const { return at_ == end_; }

 private:
  const char* at_;
  const char* end_;
};

bool readFace(Fields& fields, std::vector<SectionPoint>& face) {
  const auto count = fields.whole();
  // Accepts 0 to 2^24 points; a larger count is refused before resize allocates.
  if (!count || *count < 0 || *count > (int64_t{1} << 24)) return false;
  face.resize(static_cast<std::size_t>(*count));
  for (SectionPoint& p : face) {
    const auto z = fields.number();
    const auto r = fields.number();
    if (!z || !r) return false;
    p = {*z, *r};
  }
  return true;
}

const char* pieceName(Piece piece) { return piece == Piece::Flange ? "flange" : "rim"; }

// "rim N", then one "z r rim|flange" line a piece.
void appendRim(std::string& out, const std::vector<RimPiece>& rim) {
  // No rim block is written for a profile without pieces, because readRimPieces accepts only 1 to
  // 64.
  if (rim.empty()) return;
  out += "rim " + std::to_string(rim.size()) + '\n';
  for (const RimPiece& piece : rim) {
    numeric::appendShortest(out, piece.to.z);
    out += ' ';
    numeric::appendShortest(out, piece.to.r);
    out += ' ';
    out += pieceName(piece.piece);
    out += '\n';
  }
}

// The pieces after a line's word "rim".
bool readRimPieces(Fields& fields, std::vector<RimPiece>& rim) {
  const auto count = fields.whole();
  if (!count || *count < 1 || *count > 64) return false;
  rim.resize(static_cast<std::size_t>(*count));
  for (RimPiece& piece : rim) {
    const auto z = fields.number();
    const auto r = fields.number();
    const auto name = fields.word();
    // A missing name compares unequal to both words, so it fails here too.
    if (!z || !r || (name != "rim" && name != "flange")) return false;
    piece = {{*z, *r}, *name == "flange" ? Piece::Flange : Piece::Rim};
  }
  return true;
}

// A line "key TEXT".
bool readLabel(Fields& fields, const char* key, std::string& text) {
  if (fields.word() != key) return false;
  const auto rest = fields.restOfLine();
  if (!rest) return false;
  text = *rest;
  return true;
}

void appendDensity(std::string& out, const std::optional<double>& density) {
  out += "density ";
  if (density) {
    numeric::appendShortest(out, *density);
  } else {
    out += '-';
  }
  out += '\n';
}

bool readDensity(Fields& fields, std::optional<double>& density) {
  if (fields.word() != "density") return false;
  const auto word = fields.word();
  if (!word) return false;
  // "-" leaves the density as it was, which is none for a fresh request.
  if (*word == "-") return true;
  density = text::readNumber(*word);
  return density.has_value();
}

bool readBody(Fields& fields, SolidBody& body) {
  if (!readLabel(fields, "name", body.name) || !readLabel(fields, "material", body.material)) return false;
  if (!readDensity(fields, body.density) || fields.word() != "permittivity") return false;
  const auto permittivity = fields.number();
  if (!permittivity) return false;
  body.permittivity = *permittivity;
  return readFace(fields, body.profile.feedFace) && readFace(fields, body.profile.radiationFace);
}

}  // namespace

std::string solidRequestText(const SolidRequest& request) {
  // An empty unit is written as "mm", so it reads back as "mm", not empty.
  std::string out = request.unit.empty() ? "mm" : request.unit;
  out += ' ';
  numeric::appendShortest(out, request.axialShift);
  out += "\nname " + request.name + "\nmaterial " + request.material + "\n";
  appendDensity(out, request.density);
  appendFace(out, request.profile.feedFace);
  appendFace(out, request.profile.radiationFace);
  appendRim(out, request.profile.rim);
  for (const SolidBody& body : request.layers) {
    out += "layer\nname " + body.name + "\nmaterial " + body.material + "\n";
    appendDensity(out, body.density);
    out += "permittivity ";
    numeric::appendShortest(out, body.permittivity);
    out += '\n';
    appendFace(out, body.profile.feedFace);
    appendFace(out, body.profile.radiationFace);
  }
  return out;
}

std::optional<SolidRequest> readSolidRequest(const std::string& text) {
  Fields fields(text);
  SolidRequest request;
  const auto unit = fields.word();
  const auto shift = fields.number();
  if (!unit || !shift) return std::nullopt;
  request.unit = *unit;
  request.axialShift = *shift;
  if (!readLabel(fields, "name", request.name) || !readLabel(fields, "material", request.material)) return std::nullopt;
  if (!readDensity(fields, request.density)) return std::nullopt;
  if (!readFace(fields, request.profile.feedFace) || !readFace(fields, request.profile.radiationFace)) {
    return std::nullopt;
  }
  // Blocks are read until the text is used up. A rim block is taken only once and only before any
  // layer, matching the order written. Any other field fails the whole read, including an empty
  // one from a blank line.
  while (!fields.atEnd()) {
    const auto block = fields.word();
    if (block == "rim" && request.profile.rim.empty() && request.layers.empty()) {
      if (!readRimPieces(fields, request.profile.rim)) return std::nullopt;
    } else if (block == "layer") {
      SolidBody body;
      if (!readBody(fields, body)) return std::nullopt;
      request.layers.push_back(std::move(body));
    } else {
      return std::nullopt;
    }
  }
  return request;
}

}  // namespace lens
