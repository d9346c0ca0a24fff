// The one loop that asks a question until its reply is accepted. The dialogue's
// questions use it through DialogueIo::askUntilAccepted; the reply reader and
// the file-name check use it directly, below the dialogue object.
#pragma once

#include <optional>
#include <string>

namespace records {

// Asks until the reply is accepted: `ask` reads a reply (showing the question
// where it must), `refusal` returns std::nullopt to accept what was read or why
// it is refused, and `showRefusal` tells the user before the next `ask`.
template <class Ask, class Refusal, class ShowRefusal>
void askUntilAccepted(Ask&& ask, Refusal&& refusal, ShowRefusal&& showRefusal) {
  for (;;) {
    ask();
    const std::optional<std::string> why = refusal();
    if (!why) return;
    showRefusal(*why);
  }
}

}  // namespace records
