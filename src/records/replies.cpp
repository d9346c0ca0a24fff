#include "records/replies.h"

#include <cerrno>
#include <cstdlib>

#include "records/format.h"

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

}  // namespace

std::string ReplyReader::nextLine(int32_t channel) {
  std::string line;
  if (!channels_.readLine(channel, line)) {
    throw IoError(channel, channel == CONSOLE_IN ? "end of console input while a reply was expected"
                                                 : "end of reply file while a reply was expected");
  }
  return line;
}

std::string ReplyReader::textFrom(int32_t channel, int width) {
  return A(width, nextLine(channel));
}

// Reads items across lines until every target is served, a slash ends the
// reply, or the targets run out; the rest of the last line is discarded.
void ReplyReader::readValues(int32_t channel, bool echo, std::vector<Target> targets) {
  size_t next = 0;
  bool ended = false;
  // A comma here would leave a value null. A line end separates like a blank,
  // so it keeps this state: only a comma after a comma, or one opening the
  // reply, makes a null value.
  bool afterComma = true;
  while (next < targets.size() && !ended) {
    const std::string line = nextLine(channel);
    size_t pos = 0;
    while (next < targets.size()) {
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
          throw IoError(channel, "unreadable reply '" + token + "'");
        }
        item.count = std::atoi(repeat.c_str());
        item.value = token.substr(star + 1);
      } else {
        item.value = token;
      }
      for (int k = 0; k < item.count && next < targets.size(); ++k, ++next) {
        if (item.value.empty()) continue;
        std::visit(
            [&](auto* target) {
              using T = std::remove_pointer_t<decltype(target)>;
              errno = 0;
              if constexpr (std::is_same_v<T, int32_t>) {
                if (!isInteger(item.value)) {
                  throw IoError(channel, "reply '" + item.value + "' is not an integer");
                }
                const long long v = std::strtoll(item.value.c_str(), nullptr, 10);
                if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) {
                  throw IoError(channel, "reply '" + item.value + "' is out of range");
                }
                *target = static_cast<int32_t>(v);
              } else {
                if (!isReal(item.value)) {
                  throw IoError(channel, "reply '" + item.value + "' is not a number");
                }
                std::string text = item.value;
                for (char& c : text) {
                  if (c == 'D' || c == 'd') c = 'E';
                }
                *target = std::strtof(text.c_str(), nullptr);
              }
            },
            targets[next]);
      }
    }
  }
  if (echo) {
    std::string shown;
    for (const Target& target : targets) {
      shown += ' ';
      std::visit([&](auto* value) { shown += freeValue(*value); }, target);
    }
    channels_.write(CONSOLE_OUT, shown);
  }
}

std::string trimmedName(const std::string& field) {
  return field.substr(0, static_cast<size_t>(lastNonBlank(field)));
}

int32_t lastNonBlank(const std::string& field) {
  const auto last = field.find_last_not_of(' ');
  return last == std::string::npos ? 0 : static_cast<int32_t>(last + 1);
}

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
  const std::string buffer = replies.text(20);
  if (replies.fromReplyFile()) replies.channels().write(CONSOLE_OUT, buffer);
  answer = yesNoOf(buffer);
  return answer;
}

}  // namespace records
