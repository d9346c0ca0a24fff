#include "svg/hpgl.h"

#include <cctype>
#include <cstdlib>

namespace svg {
namespace {

bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isSeparator(char c) { return c == ';' || std::isspace(static_cast<unsigned char>(c)) != 0; }

// Parses the parameter text of one command ("  2132,  2032") into numbers.
bool parseNumbers(std::string_view text, std::vector<double>& numbers) {
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != ',' && !std::isspace(static_cast<unsigned char>(text[end]))) {
      ++end;
    }
    std::string token(text.substr(i, end - i));
    if (token.front() == '+') token.erase(0, 1);
    char* stop = nullptr;
    const double value = std::strtod(token.c_str(), &stop);
    if (token.empty() || stop != token.c_str() + token.size()) return false;
    numbers.push_back(value);
    i = end;
  }
  return true;
}

}  // namespace

HpglProgram readHpgl(std::string_view text) {
  HpglProgram program;
  size_t i = 0;
  bool strayReported = false;
  while (i < text.size()) {
    const char c = text[i];
    if (isSeparator(c)) {
      ++i;
      continue;
    }
    if (!isLetter(c) || i + 1 >= text.size() || !isLetter(text[i + 1])) {
      if (!strayReported) {
        program.problems.push_back("characters outside any command skipped");
        strayReported = true;
      }
      ++i;
      continue;
    }
    HpglCommand command;
    command.mnemonic = {static_cast<char>(std::toupper(static_cast<unsigned char>(c))),
                        static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])))};
    i += 2;
    if (command.mnemonic == "LB") {
      const size_t end = text.find(END_OF_TEXT, i);
      if (end == std::string_view::npos) {
        program.problems.push_back("a label runs to the end of the file without its end-of-text character");
        command.text = text.substr(i);
        i = text.size();
      } else {
        command.text = text.substr(i, end - i);
        i = end + 1;
      }
    } else {
      size_t end = i;
      while (end < text.size() && text[end] != ';' && text[end] != '\n' && !isLetter(text[end])) ++end;
      command.readable = parseNumbers(text.substr(i, end - i), command.numbers);
      i = end;
    }
    program.commands.push_back(std::move(command));
  }
  return program;
}

}  // namespace svg
