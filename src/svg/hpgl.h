// Reads the HPGL text of a plot file into commands: a two-letter mnemonic with
// its numeric parameters, or, for a label, the text up to the end-of-text
// character. Reading never fails: what cannot be read is reported in the
// result and skipped, so a damaged file still shows what it holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace svg {

struct HpglCommand {
  std::string mnemonic;         // upper case, e.g. "PA"
  std::vector<double> numbers;  // parameters, in order
  std::string text;             // the label text of LB, without its terminator
  bool readable = true;         // false when a parameter is not a number
};

struct HpglProgram {
  std::vector<HpglCommand> commands;
  std::vector<std::string> problems;  // what was skipped while reading, one line each
};

inline constexpr char END_OF_TEXT = '\x03';

// Commands are separated by semicolons, line ends or the start of the next
// mnemonic; parameters by commas or blanks. A label runs to the end-of-text
// character (or the end of the file, which is reported).
HpglProgram readHpgl(std::string_view text);

}  // namespace svg
