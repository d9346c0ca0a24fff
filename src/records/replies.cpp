#include "records/replies.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "files/messages.h"
#include "records/ask_again.h"
#include "records/format.h"
#include "records/questions.h"

namespace records {
namespace {

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

bool isInteger(const std::string& s) {
  size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// Digits with an optional point and an optional exponent (E or D).
bool isReal(const std::string& s) {
  size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i == s.size()) return true;
  if (s[i] != 'E' && s[i] != 'e' && s[i] != 'D' && s[i] != 'd') return false;
  return i + 1 < s.size() && isInteger(s.substr(i + 1));
}

// One item of a free-form reply: empty (leave the variable), or a value
// repeated `count` times.
struct Item {
  int count = 1;
  std::string value;  // empty for a null value
};

// Any digit but zero in the part before the exponent.
bool hasNonZeroDigit(const std::string& s) {
  for (const char c : s) {
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

// Why a token cannot be an integer, or nothing; the value on success.
std::optional<std::string> readInteger(const std::string& token, int32_t& value) {
  if (!isInteger(token)) return text::quoted(token) + " is not a whole number";
  errno = 0;
  const long long v = std::strtoll(token.c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) {
    return text::quoted(token) + " is out of range for a whole number";
  }
  value = static_cast<int32_t>(v);
  return std::nullopt;
}

// Why a token cannot be a real, or nothing. A real read as infinity, or one
// that is not zero but would be read as zero, is refused like an integer out
// of range: the value the dialogue would go on with is not the one given.
std::optional<std::string> readReal(const std::string& token, float& value) {
  if (!isReal(token)) return text::quoted(token) + " is not a number";
  std::string text = token;
  for (char& c : text) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  const float v = std::strtof(text.c_str(), nullptr);
  if (std::isinf(v)) return text::quoted(token) + " is beyond the largest real";
  if (v == 0.0f && hasNonZeroDigit(token)) {
    return text::quoted(token) + " is too small to be told from 0";
  }
  value = v;
  return std::nullopt;
}

// The rest of a line after the values a question takes, blanks and commas
// around it removed; empty when nothing worth mentioning is left.
std::string ignoredRest(const std::string& line, size_t pos) {
  const auto first = line.find_first_not_of(" \t,", pos);
  if (first == std::string::npos || line[first] == '/') return {};
  const auto last = line.find_last_not_of(" \t,");
  return line.substr(first, last - first + 1);
}

}  // namespace

std::string ReplyReader::nextLine(int32_t channel) {
  std::string line;
  if (!channels_.readLine(channel, line)) {
    const std::string_view question = questionDescription(channels_.lastPrompt());
    const std::string about = question.empty() ? "" : " (" + std::string(question) + ")";
    if (channel == CONSOLE_IN) {
      throw IoError(channel, "end of console input while a reply was expected" + about);
    }
    throw IoError(channel, channels_.placeAfterLastLine(channel),
                  "end of the reply file while a reply was expected" + about);
  }
  return line;
}

std::string ReplyReader::textFrom(int32_t channel, int width) {
  return A(width, nextLine(channel));
}

ReplyReader::Parsed ReplyReader::parseValues(int32_t channel, std::vector<Value>& values) {
  Parsed parsed;
  size_t next = 0;
  bool ended = false;
  // A comma here would leave a value null. A line end separates like a blank,
  // so it keeps this state: only a comma after a comma, or one opening the
  // reply, makes a null value.
  bool afterComma = true;
  while (next < values.size() && !ended) {
    const std::string line = nextLine(channel);
    size_t pos = 0;
    while (next < values.size()) {
      while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
      if (pos >= line.size()) break;
      if (line[pos] == '/') {
        ended = true;
        break;
      }
      Item item;
      if (line[pos] == ',') {
        // A comma with nothing before it since the last separator comma: a null value.
        if (afterComma) {
          ++next;
        }
        afterComma = true;
        ++pos;
        continue;
      }
      size_t end = pos;
      while (end < line.size() && !isSeparator(line[end]) && line[end] != '/') ++end;
      std::string token = line.substr(pos, end - pos);
      pos = end;
      afterComma = false;
      while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
      if (pos < line.size() && line[pos] == ',') {
        ++pos;
        afterComma = true;
      }
      if (auto star = token.find('*'); star != std::string::npos) {
        const std::string repeat = token.substr(0, star);
        // A repeat count is a plain positive number of at most seven digits.
        if (repeat.empty() || repeat.size() > 7 || !isInteger(repeat) || repeat[0] == '-' ||
            repeat[0] == '+' || std::atoi(repeat.c_str()) < 1) {
          parsed.refusal = text::quoted(token) + " is not a number (nor a repeat count and a number)";
          return parsed;
        }
        item.count = std::atoi(repeat.c_str());
        item.value = token.substr(star + 1);
      } else {
        item.value = token;
      }
      for (int k = 0; k < item.count && next < values.size(); ++k, ++next) {
        if (item.value.empty()) continue;
        std::optional<std::string> refusal = std::visit(
            [&](auto& value) {
              if constexpr (std::is_same_v<std::decay_t<decltype(value)>, int32_t>) {
                return readInteger(item.value, value);
              } else {
                return readReal(item.value, value);
              }
            },
            values[next]);
        if (refusal) {
          parsed.refusal = std::move(*refusal);
          return parsed;
        }
      }
    }
    if (next >= values.size() && !ended) parsed.ignored = ignoredRest(line, pos);
  }
  return parsed;
}

// Reads items across lines until every target is served, a slash ends the
// reply, or the targets run out; the rest of the last line is discarded. At
// the console an unreadable reply is explained and asked for again; from a
// reply file it stops the run at its line.
void ReplyReader::readValues(int32_t channel, bool echo, std::vector<Target> targets) {
  const std::string prompt = channels_.lastPrompt();
  const std::string_view question = questionDescription(prompt);
  const std::string about = question.empty() ? "" : " (" + std::string(question) + ")";
  std::vector<Value> values;
  Parsed parsed;
  askUntilAccepted(
      [&] {
        values.clear();
        for (const Target& target : targets) {
          std::visit([&](auto* variable) { values.emplace_back(*variable); }, target);
        }
        parsed = parseValues(channel, values);
      },
      [&]() -> std::optional<std::string> {
        if (parsed.refusal.empty()) return std::nullopt;
        if (channel != CONSOLE_IN) {
          throw IoError(channel, channels_.placeOfLastLine(channel), parsed.refusal + about);
        }
        return " " + parsed.refusal + about + "; please answer again";
      },
      [&](const std::string& why) {
        channels_.write(CONSOLE_OUT, why);
        channels_.prompt(CONSOLE_OUT, prompt);
      });
  std::string shown;
  for (size_t i = 0; i < targets.size(); ++i) {
    std::visit(
        [&](auto* variable) {
          *variable = std::get<std::remove_pointer_t<decltype(variable)>>(values[i]);
          shown += ' ';
          shown += freeValue(*variable);
        },
        targets[i]);
  }
  if (channel == CONSOLE_IN && !parsed.ignored.empty()) {
    channels_.write(CONSOLE_OUT, " Read", shown, "; ignored: ", text::escaped(parsed.ignored));
  }
  if (echo) channels_.write(CONSOLE_OUT, shown);
}

std::string trimmedName(const std::string& field) {
  return field.substr(0, static_cast<size_t>(lastNonBlank(field)));
}

int32_t lastNonBlank(const std::string& field) {
  const auto last = field.find_last_not_of(' ');
  return last == std::string::npos ? 0 : static_cast<int32_t>(last + 1);
}

namespace {

bool isYesNoLetter(char c) { return std::strchr("nNyYsSdDjJ", c) != nullptr && c != '\0'; }

// Why a console answer to a yes/no question is asked again, or nothing: its
// first non-blank character must be one of the letters, so that `maybe` is not
// read as yes by its later y, nor a blank line as neither.
std::optional<std::string> yesNoRefusal(const std::string& buffer20) {
  const auto first = buffer20.find_first_not_of(" \t");
  if (first != std::string::npos && isYesNoLetter(buffer20[first])) return std::nullopt;
  const std::string what = first == std::string::npos
                               ? std::string("A blank answer")
                               : text::quoted(buffer20.substr(first, lastNonBlank(buffer20) - first));
  return " " + what + " is neither yes nor no (y, s, d or j for yes, n for no); please answer again";
}

}  // namespace

int32_t yesNoOf(const std::string& buffer20) {
  for (char c : buffer20.substr(0, 20)) {
    switch (c) {
      case 'n': case 'N':
        return -1;
      case 'y': case 'Y': case 's': case 'S': case 'd': case 'D': case 'j': case 'J':
        return 1;
      default:
        break;
    }
  }
  return 0;
}

int32_t NYES(ReplyReader& replies, int32_t& answer) {
  Channels& channels = replies.channels();
  const std::string prompt = channels.lastPrompt();
  return NYES(replies, answer, [&] { channels.prompt(CONSOLE_OUT, prompt); });
}

int32_t NYES(ReplyReader& replies, int32_t& answer, const std::function<void()>& askAgain) {
  std::string buffer;
  askUntilAccepted(
      [&] { buffer = replies.text(20); },
      [&]() -> std::optional<std::string> {
        if (replies.fromReplyFile()) return std::nullopt;  // read as it always was
        return yesNoRefusal(buffer);
      },
      [&](const std::string& why) {
        replies.channels().write(CONSOLE_OUT, why);
        askAgain();
      });
  if (replies.fromReplyFile()) replies.channels().write(CONSOLE_OUT, buffer);
  answer = yesNoOf(buffer);
  return answer;
}

}  // namespace records
