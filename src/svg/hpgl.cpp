#include "svg/hpgl.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "text/numbers.h"

namespace svg {
namespace {

constexpr std::size_t READ_CHUNK = 64 * 1024;

bool isLetter(int c) { return c >= 0 && std::isalpha(c) != 0; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isBlank(int c) { return c >= 0 && std::isspace(c) != 0; }
bool isSeparator(int c) { return c == ';' || isBlank(c); }
bool isContinuationByte(int c) { return c >= 0 && (c & 0xC0) == 0x80; }

// The token as a number. One beyond a double's range reads as infinite (or
// zero), so that the page can say which command it skipped and why.
bool parseNumber(const std::string& token, double& value) {
  if (token.size() > MAX_NUMBER_TEXT) return false;
  const auto number = text::readNumber(token, text::OutOfRange::Saturated);
  if (number) value = *number;
  return number.has_value();
}

}  // namespace

std::size_t TextSource::read(char* to, std::size_t size) {
  const std::size_t n = std::min(size, text_.size());
  std::memcpy(to, text_.data(), n);
  text_.remove_prefix(n);
  return n;
}

int HpglReader::peek(std::size_t ahead) {
  while (next_ + ahead >= buffer_.size() && !atEnd_) {
    buffer_.erase(0, next_);
    next_ = 0;
    const std::size_t kept = buffer_.size();
    buffer_.resize(kept + READ_CHUNK);
    const std::size_t got = source_.read(buffer_.data() + kept, READ_CHUNK);
    buffer_.resize(kept + got);
    if (got == 0) atEnd_ = true;
  }
  if (next_ + ahead >= buffer_.size()) return -1;
  return static_cast<unsigned char>(buffer_[next_ + ahead]);
}

bool HpglReader::next(HpglCommand& command) {
  command.numbers.clear();
  command.text.clear();
  command.readable = true;
  command.continued = pending_ != Pending::None;
  if (pending_ == Pending::Label) {
    command.mnemonic = "LB";
    readLabel(command);
    return true;
  }
  if (pending_ == Pending::Numbers) {
    command.mnemonic = pendingMnemonic_;
    readNumbers(command);
    return true;
  }
  for (;;) {
    const int c = peek();
    if (c < 0) return false;
    if (isSeparator(c)) {
      skip();
      continue;
    }
    if (!isLetter(c) || !isLetter(peek(1))) {
      if (!strayReported_) {
        problems_.push_back("characters outside any command skipped");
        strayReported_ = true;
      }
      skip();
      continue;
    }
    command.mnemonic = {static_cast<char>(std::toupper(c)), static_cast<char>(std::toupper(peek(1)))};
    next_ += 2;
    if (command.mnemonic == "LB") {
      readLabel(command);
    } else {
      readNumbers(command);
    }
    return true;
  }
}

// A label piece: to the end-of-text character, or MAX_TEXT bytes ending
// before a character boundary.
void HpglReader::readLabel(HpglCommand& command) {
  pending_ = Pending::None;
  for (;;) {
    const int c = peek();
    if (c < 0) {
      problems_.push_back("a label runs to the end of the file without its end-of-text character");
      return;
    }
    skip();
    if (c == END_OF_TEXT) return;
    command.text.push_back(static_cast<char>(c));
    if (command.text.size() >= MAX_TEXT && !isContinuationByte(peek()) && peek() != END_OF_TEXT && peek() >= 0) {
      pending_ = Pending::Label;
      return;
    }
  }
}

// Parameters run to a semicolon, a line end or a letter that is not an exponent.
bool HpglReader::endsNumbers(int c) { return c < 0 || c == ';' || c == '\n' || isLetter(c); }

// An 'e' or 'E' inside a number: followed by a digit, or a sign and a digit.
bool HpglReader::exponentFollows() {
  const int after = peek(1);
  return isDigit(after) || ((after == '+' || after == '-') && isDigit(peek(2)));
}

void HpglReader::readNumbers(HpglCommand& command) {
  pending_ = Pending::None;
  for (;;) {
    int c = peek();
    if (endsNumbers(c)) return;
    if (c == ',' || isBlank(c)) {
      skip();
      continue;
    }
    token_.clear();
    for (; !endsNumbers(c) || ((c == 'e' || c == 'E') && !token_.empty() && exponentFollows());
         c = peek()) {
      if (c == ',' || isBlank(c)) break;
      if (token_.size() <= MAX_NUMBER_TEXT) token_.push_back(static_cast<char>(c));
      skip();
    }
    double value = 0.0;
    if (!command.readable) continue;  // the rest of an unreadable command is skipped
    if (!parseNumber(token_, value)) {
      command.readable = false;
      continue;
    }
    command.numbers.push_back(value);
    if (command.numbers.size() >= MAX_NUMBERS && !endsNumbers(peek())) {
      pending_ = Pending::Numbers;
      pendingMnemonic_ = command.mnemonic;
      return;
    }
  }
}

HpglProgram readHpgl(std::string_view text) {
  TextSource source(text);
  HpglReader reader(source);
  HpglProgram program;
  HpglCommand command;
  while (reader.next(command)) program.commands.push_back(command);
  program.problems = reader.problems();
  return program;
}

}  // namespace svg
