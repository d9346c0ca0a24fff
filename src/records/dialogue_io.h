// The dialogue's input and output as one object: the channels it writes and the
// reply reader it reads from, with the one way to ask a question until the reply
// is accepted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "records/ask_again.h"
#include "records/channels.h"
#include "records/replies.h"

namespace records {

// What the refusal test of askUntilAccepted returns: the reply is accepted, or
// the question comes again after the message (none when it is empty).
inline std::optional<std::string> accepted() { return std::nullopt; }
inline std::optional<std::string> askAgain(std::string message = {}) { return message; }

class DialogueIo {
 public:
  DialogueIo(Channels& channels, ReplyReader& replies) : channels_(channels), replies_(replies) {}

  Channels& channels() { return channels_; }
  ReplyReader& replies() { return replies_; }

  // A question on the console with no line end, answered by a yes/no reply
  // (NYES); true only for yes.
  bool askYes(std::string_view question) {
    channels_.prompt(CONSOLE_OUT, question);
    int32_t answer = 0;
    return NYES(replies_, answer) == 1;
  }

  // Asks until the reply is accepted. `ask` shows the question and reads the
  // reply; `refusal` looks at what was read and returns std::nullopt to accept
  // it, or the console record to show before the question comes again (an empty
  // record shows nothing).
  template <class Ask, class Refusal>
  void askUntilAccepted(Ask&& ask, Refusal&& refusal) {
    records::askUntilAccepted(ask, refusal, [this](const std::string& why) {
      if (!why.empty()) channels_.write(CONSOLE_OUT, why);
    });
  }

 private:
  Channels& channels_;
  ReplyReader& replies_;
};

}  // namespace records
