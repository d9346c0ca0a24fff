// Reads the HPGL text of a plot file into commands: a two-letter mnemonic with
// its numeric parameters, or, for a label, the text up to the end-of-text
// character. Reading never fails: what cannot be read is reported in the
// result and skipped, so a damaged file still shows what it holds.
//
// The reader streams: it holds a buffer of the file and one command, never
// the file. A command too long to hold at once (more than MAX_NUMBERS
// parameters, a label of more than MAX_TEXT bytes) comes in pieces, each
// later piece marked `continued`; moves split that way draw the same.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace svg {

struct HpglCommand {
  std::string mnemonic;         // upper case, e.g. "PA"
  std::vector<double> numbers;  // parameters, in order
  std::string text;             // the label text of LB, without its terminator
  bool readable = true;         // false when a parameter is not a number
  bool continued = false;       // a later piece of one long command
};

struct HpglProgram {
  std::vector<HpglCommand> commands;
  std::vector<std::string> problems;  // what was skipped while reading, one line each
};

inline constexpr char END_OF_TEXT = '\x03';
inline constexpr std::size_t MAX_NUMBERS = 4096;     // parameters in one piece (even)
inline constexpr std::size_t MAX_TEXT = 64 * 1024;   // label bytes in one piece
inline constexpr std::size_t MAX_NUMBER_TEXT = 1024;  // a longer parameter is not a number

// Where the bytes come from: read() fills up to `size` bytes and returns how
// many; 0 at the end. It throws when the file cannot be read.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t read(char* to, std::size_t size) = 0;
};

// Bytes held in memory.
class TextSource : public ByteSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  std::size_t read(char* to, std::size_t size) override;

 private:
  std::string_view text_;
};

// Commands are separated by semicolons, line ends or the start of the next
// mnemonic; parameters by commas or blanks; a parameter may have an exponent
// ("1e5"). A label runs to the end-of-text character (or the end of the
// file, which is reported).
class HpglReader {
 public:
  explicit HpglReader(ByteSource& source) : source_(source) {}
  // The next command (or piece of one); false at the end of the file.
  bool next(HpglCommand& command);
  // What was skipped while reading, one line each (complete at the end).
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  enum class Pending { None, Numbers, Label };
  // The byte `ahead` places on, or -1 past the end.
  int peek(std::size_t ahead = 0);
  void skip() { ++next_; }
  void readNumbers(HpglCommand& command);
  void readLabel(HpglCommand& command);
  bool endsNumbers(int c);
  bool exponentFollows();

  ByteSource& source_;
  std::string buffer_;
  std::size_t next_ = 0;
  bool atEnd_ = false;
  Pending pending_ = Pending::None;
  std::string pendingMnemonic_;
  bool strayReported_ = false;
  std::vector<std::string> problems_;
  std::string token_;
};

HpglProgram readHpgl(std::string_view text);

}  // namespace svg
