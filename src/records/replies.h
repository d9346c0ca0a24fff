// The reply unit and the three kinds of reply: free-form numbers, fixed-width
// text, and yes/no (NYES). In reply-file mode (unit 50) the free-form reader
// echoes what it read to the console; text echoes are the caller's, because
// each dialogue has its own layout for them.
//
// At the console a free-form reply that cannot be read is explained in one
// line and the question is asked again; values beyond those the question takes
// are named in one line. From a reply file an unreadable reply stops the run
// with the file, the line and what was expected; anything after the values on
// a line is a comment.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "records/channels.h"

namespace records {

class ReplyReader {
 public:
  explicit ReplyReader(Channels& channels) : channels_(channels) {}

  // INPUTL: the channel every reply is read from, 5 until a reply file is chosen.
  int32_t unit() const { return unit_; }
  bool fromReplyFile() const { return unit_ == REPLY_FILE; }
  void useReplyFile() { unit_ = REPLY_FILE; }
  Channels& channels() { return channels_; }

  // Free-form reply from the reply unit: each argument is an int32_t& or float&.
  // Echoed as one line of the values in reply-file mode.
  template <class... T>
  void values(T&... targets) {
    readValues(unit_, fromReplyFile(), {Target(&targets)...});
  }
  // The same, never echoed.
  template <class... T>
  void valuesQuiet(T&... targets) {
    readValues(unit_, false, {Target(&targets)...});
  }
  // The same from a given channel (the start-up question reads the console).
  template <class... T>
  void valuesFrom(int32_t channel, T&... targets) {
    readValues(channel, channel == REPLY_FILE, {Target(&targets)...});
  }

  // Text reply: one whole line of the reply unit as a field of the given width,
  // blank-padded or cut. Not echoed.
  std::string text(int width) { return textFrom(unit_, width); }
  std::string textFrom(int32_t channel, int width);

 private:
  using Target = std::variant<int32_t*, float*>;
  using Value = std::variant<int32_t, float>;
  // What one reading of a reply gave: why it cannot be read (empty when it
  // can), and what was left on its last line beyond the values taken.
  struct Parsed {
    std::string refusal;
    std::string ignored;
  };
  Parsed parseValues(int32_t channel, std::vector<Value>& values);
  void readValues(int32_t channel, bool echo, std::vector<Target> targets);
  std::string nextLine(int32_t channel);

  Channels& channels_;
  int32_t unit_ = CONSOLE_IN;
};

// Characters of a reply that names a file to open (the reply file, the output
// file, a picture or tor file).
inline constexpr int32_t FILE_NAME_WIDTH = 70;

// A file name from a text field: the field with its trailing blanks removed.
std::string trimmedName(const std::string& field);

// Position of the last non-blank character of a field (0 if all blank).
int32_t lastNonBlank(const std::string& field);

// Reads one line and answers 1 (yes), -1 (no) or 0 (neither) from the first of
// y, n, s, d, j in its first 20 characters. Echoes the 20 characters in
// reply-file mode. The answer is also stored in the argument. At the console
// an answer whose first non-blank character is not one of those letters
// (`maybe`, `ok`, a blank line) is explained in one line and the question is
// asked again: by `askAgain`, or else by showing the last prompt again.
int32_t NYES(ReplyReader& replies, int32_t& answer);
int32_t NYES(ReplyReader& replies, int32_t& answer, const std::function<void()>& askAgain);
// The decision alone, on a 20-character buffer.
int32_t yesNoOf(const std::string& buffer20);

}  // namespace records
