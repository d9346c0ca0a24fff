// Titles of a graph and the column editor that changes them.
#pragma once

#include <cstdint>
#include <string>

#include "records/dialogue_io.h"

namespace graph {

// Width of a title field and of an editor command line.
inline constexpr int32_t TITLE_WIDTH = 76;
inline constexpr int32_t COMMAND_WIDTH = 78;

// Result of one editor command.
inline constexpr int32_t EDIT_END = 5;
inline constexpr int32_t EDIT_DONE = 0;
inline constexpr int32_t EDIT_UNKNOWN = -1;

// Editor control characters of the edit template.
inline constexpr char CTRL_S = '\x13';  // insert the rest of the template
inline constexpr char CTRL_T = '\x14';  // delete the rest of the line
inline constexpr char CTRL_D = '\x04';  // delete one character

// The title editor; keeps the edit prompt character for the whole run.
class TitleEditor {
 public:
  explicit TitleEditor(records::DialogueIo& io) : io_(io) {}

  // Gets a title (76 characters): read whole the first time or from a reply
  // file, edited on the console afterwards. Sets its length and entered flag.
  void TITLL(std::string& title, int32_t& length, int32_t& entered);

  // Carries out one command line (78 characters) on the pending line (76).
  int32_t EDITC(const std::string& command, std::string& pending);

  char promptCharacter() const { return prompt_; }

 private:
  void listCommands();
  std::string applyTemplate(const std::string& line, int32_t length,
                            const std::string& old) const;
  void showPending(const std::string& pending);

  records::DialogueIo& io_;
  char prompt_ = '/';
};

}  // namespace graph
