#include "graph/titles.h"

#include "records/format.h"

namespace graph {
namespace {

using records::A;
using records::CONSOLE_IN;
using records::CONSOLE_OUT;
using records::NL;
using records::X;

// Column k of a fixed-width field, counted from 1.
char& at(std::string& field, int32_t k) { return field[static_cast<size_t>(k - 1)]; }
char at(const std::string& field, int32_t k) { return field[static_cast<size_t>(k - 1)]; }

// Only the first 76 columns of a command line count.
int32_t commandLength(const std::string& line) {
  return records::lastNonBlank(A(TITLE_WIDTH, line));
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void TitleEditor::TITLL(std::string& title, int32_t& length, int32_t& entered) {
  records::ReplyReader& replies = io_.replies();
  title = A(TITLE_WIDTH, title);
  if (replies.unit() == CONSOLE_IN && entered == 1) {
    showPending(title);
    do {
      io_.channels().prompt(CONSOLE_OUT, X(1), std::string(1, prompt_));
    } while (EDITC(replies.textFrom(CONSOLE_IN, COMMAND_WIDTH), title) != EDIT_END);
  } else {
    title = replies.text(TITLE_WIDTH);
    if (replies.fromReplyFile()) io_.channels().write(CONSOLE_OUT, A(TITLE_WIDTH, title));
  }
  length = records::lastNonBlank(title);
  entered = 1;
}

int32_t TitleEditor::EDITC(const std::string& command, std::string& pending) {
  const std::string line = A(COMMAND_WIDTH, command);
  pending = A(TITLE_WIDTH, pending);
  const int32_t n = commandLength(line);
  switch (upper(at(line, 1))) {
    case '?':
      listCommands();
      return EDIT_DONE;
    case 'R':
      pending = A(TITLE_WIDTH, n >= 2 ? line.substr(1, static_cast<size_t>(n - 1)) : "");
      return EDIT_DONE;
    case 'P':
      pending = applyTemplate(line, n, pending);
      showPending(pending);
      return EDIT_DONE;
    case 'X':
      prompt_ = at(line, 2);
      return EDIT_DONE;
    case 'E':
      return EDIT_END;
    default:
      return EDIT_UNKNOWN;
  }
}

void TitleEditor::listCommands() {
  io_.channels().write(CONSOLE_OUT, " Editer Commands", NL,
                  X(2), " ?  . . . . List Commands", NL,
                  X(2), " R  . . . . Replace Pending Line with Text", NL,
                  X(2), " P  . . . . Edit Pending Line", NL,
                  X(2), "   Prompt . Retain Text", NL,
                  X(2), "   CTRL S . Insert Text", NL,
                  X(2), "   CTRL T . Delete Remaining Text");
  io_.channels().write(CONSOLE_OUT, X(2), "   CTRL D . Delete Character", NL,
                  X(2), " X  . . . . Change Prompt Character", NL,
                  X(2), " E  . . . . End Edit");
}

// The P command: template columns 2..length of the line act on the old text,
// column k of the line standing over column k-1 of the text.
std::string TitleEditor::applyTemplate(const std::string& line, int32_t length,
                                       const std::string& old) const {
  std::string text = old;
  int32_t i = 2;        // column of the command line
  int32_t j = 1;        // column of the text
  int32_t deleted = 0;  // characters of the old text skipped by CTRL D
  int32_t resume = j;   // where the old text goes on after the template
  while (true) {
    resume = j;
    if (i > length) break;
    const char c = at(line, i);
    if (c == prompt_) {
      ++i, ++j;
    } else if (c == CTRL_S) {
      ++i;
      resume = j;
      for (; i <= length; ++i, ++j) at(text, j) = at(line, i);
      break;
    } else if (c == CTRL_T) {
      for (int32_t k = j; k <= TITLE_WIDTH; ++k) at(text, k) = ' ';
      return text;
    } else if (c == CTRL_D) {
      ++i, ++deleted;
    } else {
      at(text, j) = c;
      ++i, ++j;
    }
  }
  // The old text from the resume column, less the deleted characters, follows
  // the template; what would shift beyond column 76 is lost.
  for (int32_t k = resume + deleted; k <= TITLE_WIDTH && j <= TITLE_WIDTH; ++k, ++j) {
    at(text, j) = at(old, k);
  }
  for (; j <= TITLE_WIDTH; ++j) at(text, j) = ' ';
  return text;
}

void TitleEditor::showPending(const std::string& pending) {
  io_.channels().write(CONSOLE_OUT, X(3), A(TITLE_WIDTH, pending));
}

}  // namespace graph
