// The channel table: every file and the console are addressed by a fixed
// channel number, and this object owns them all and their error handling.
//
//   5 console input    6 console output   50 reply file
//  66 output file     13 plot file        43 tor file
//
// One file takes one role: a name that leads to a file another channel has
// open (same device and inode, however it is spelled) is refused, like a name
// holding a control byte or one longer than its question's field (the field
// would cut it, and another file would be written). At the console the name
// question is asked again after a one-line message, also when a file to write
// cannot be opened (no such folder, no permission); in reply-file mode the run
// stops naming the line of the reply file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "files/exit_status.h"
#include "files/stop_signals.h"
#include "records/file_channel.h"
#include "records/format.h"

namespace records {

inline constexpr int32_t CONSOLE_IN = 5;
inline constexpr int32_t CONSOLE_OUT = 6;
inline constexpr int32_t REPLY_FILE = 50;
inline constexpr int32_t OUTPUT_FILE = 66;
inline constexpr int32_t PLOT_FILE = 13;
inline constexpr int32_t TOR_FILE = 43;

// An unreadable reply, the end of the reply source, or a file that cannot be
// opened or written. The program stops on it with the message. A reply-file
// error carries its place ("replies.txt line 7"), which leads its message.
class IoError : public std::runtime_error {
 public:
  IoError(int32_t channel, const std::string& what);
  IoError(int32_t channel, const std::string& place, const std::string& what);
  int32_t channel() const { return channel_; }
  bool hasPlace() const { return hasPlace_; }

 private:
  int32_t channel_;
  bool hasPlace_ = false;
};

class Channels {
 public:
  Channels(std::istream& consoleIn, std::ostream& consoleOut);
  ~Channels();
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  // Creates or overwrites the named file as an output channel.
  void openWrite(int32_t channel, const std::string& name);
  // Opens the named file as an input channel.
  void openRead(int32_t channel, const std::string& name);
  // Closes a file channel, keeping the file; closing a closed channel does nothing.
  void close(int32_t channel);
  // The name of the file open for reading on the channel, or an empty string.
  std::string inputName(int32_t channel) const {
    const auto input = inputs_.find(channel);
    return input == inputs_.end() ? std::string() : input->second->name;
  }
  bool isOpen(int32_t channel) const {
    return outputOf(channel) != nullptr || isOpenOtherwise(channel);
  }
  // Closes every file without reporting failures, on the way out after a stop;
  // returns the message of the first failure (empty when all went well).
  std::string closeAll();

  // The console's own files, when the console is redirected to or from a file:
  // no channel may then open the same file.
  void noteConsoleFiles(const FileIdentity& input, const FileIdentity& output);

  // Caps the bytes all output files together may receive in this run; a write
  // beyond it fails like a full disk. For runs on untrusted input (fuzzing).
  void limitFileOutput(std::uint64_t bytes) { fileOutputLimit_ = bytes; }
  // Refuses every name holding a slash, so that files stay in the current folder.
  void limitToCurrentFolder() { currentFolderOnly_ = true; }
  // Called with the channel and file name each time an output file has been
  // closed and written completely (the SVG pages of plot files hang on it).
  void onOutputClosed(std::function<void(int32_t, const std::string&)> observer) {
    closedObserver_ = std::move(observer);
  }

  // One record: the parts in order, then a line end.
  // Text parts and fields (FieldE and the others) are put in turn, a file
  // record straight into the file's buffer, a console record into one buffer
  // kept for every record.
  template <class... Parts>
  void write(int32_t channel, const Parts&... parts) {
    if (channel != CONSOLE_OUT) {
      Output& output = outputForRecord(channel);
      OutputBuffer& pending = output.file.pending();
      const size_t start = pending.size();
      char* const room = pending.extend(partsSize(parts...) + 1);
      try {
        *putParts(room, parts...) = '\n';
      } catch (...) {
        pending.shrinkTo(start);  // no half-built record is left behind
        throw;
      }
      endRecord(channel, output, start);
      return;
    }
    record_.clear();
    appendParts(record_, parts..., '\n');
    put(channel, record_);
  }
  // The same record written to two channels, built once.
  template <class... Parts>
  void writeBoth(int32_t first, int32_t second, const Parts&... parts) {
    record_.clear();
    appendParts(record_, parts..., '\n');
    put(first, record_);
    put(second, record_);
  }
  // A prompt: the parts with no line end; the console is flushed. The output
  // files are written out too, so that what the console has shown is on disk
  // while the user answers, and a full disk is reported before the next question.
  template <class... Parts>
  void prompt(int32_t channel, const Parts&... parts) {
    std::string line(partsSize(parts...), '\0');
    putParts(line.data(), parts...);
    showPrompt(channel, line);
  }
  // A free-form record: one blank, then the text.
  void writeFree(int32_t channel, std::string_view text);

  // Reads one line without its line end; false at the end of the source.
  bool readLine(int32_t channel, std::string& line);

  void flush(int32_t channel);

  // The last prompt shown on the console, for asking again.
  const std::string& lastPrompt() const { return lastPrompt_; }
  // Where the last line read from an input file came from: "replies.txt line 7".
  std::string placeOfLastLine(int32_t channel) const;
  // Where the end of an input file was met: "replies.txt line 8".
  std::string placeAfterLastLine(int32_t channel) const;

 private:
  struct Output {
    std::string name;
    FileWriter file;
  };
  struct Input {
    std::string name;
    FileReader file;
  };
  // The file-name question last asked for a channel, and the reply-file line
  // that answered it.
  struct AskedName {
    std::string prompt;
    int width = 0;
    std::string answerPlace;
    bool answerPending = false;
    std::string answer;  // the line that answered it, trailing blanks removed
  };

  void showPrompt(int32_t channel, const std::string& text);
  void put(int32_t channel, std::string_view text);
  // The open output file a record is built in; a stop or a channel that is
  // not open throws before anything is built.
  Output& outputForRecord(int32_t channel) {
    files::throwIfStopped();
    Output* const output = outputOf(channel);
    if (output == nullptr) failNotOpen(channel);
    return *output;
  }
  [[noreturn]] static void failNotOpen(int32_t channel);
  // A record built in the file's buffer from `start` on: counted against the
  // output cap (dropped and refused beyond it), then written out when the
  // buffer is full.
  void endRecord(int32_t channel, Output& output, size_t start) {
    fileOutputSoFar_ += output.file.pending().size() - start;
    if (fileOutputSoFar_ > fileOutputLimit_) refuseBeyondCap(channel, output, start);
    if (const int failure = output.file.recordAdded()) failWrite(channel, failure, output.name);
  }
  [[noreturn]] void refuseBeyondCap(int32_t channel, Output& output, size_t start);
  void flushFiles();
  // Why a name may not be opened on a channel, or nothing.
  std::optional<std::string> refusal(int32_t channel, const std::string& name) const;
  // Opens the file under the given name with `open` (which returns 0 or the
  // error number) and returns the name opened. At the console a name that is
  // refused, or a file to write that cannot be opened, is explained and the
  // name question asked again; otherwise the run stops.
  template <class Open>
  std::string openAccepted(int32_t channel, std::string name, const char* purpose, Open&& open);
  // The name question asked for the channel, answered at the console.
  bool askedAtConsole(int32_t channel) const {
    return consoleMode() && askedNames_.count(channel) > 0;
  }
  std::string askNameAgain(int32_t channel);
  bool consoleMode() const { return inputs_.count(REPLY_FILE) == 0; }
  [[noreturn]] void failOpen(int32_t channel, const std::string& why) const;
  [[noreturn]] void failWrite(int32_t channel, int errorNumber, const std::string& name);
  std::string fileLabel(int32_t channel, const std::string& name) const;

  std::istream& consoleIn_;
  std::ostream& consoleOut_;
  std::map<int32_t, std::unique_ptr<Output>> outputs_;
  std::map<int32_t, std::unique_ptr<Input>> inputs_;
  FileIdentity consoleInput_;
  FileIdentity consoleOutput_;
  std::string lastPrompt_;
  std::map<int32_t, AskedName> askedNames_;
  std::uint64_t fileOutputLimit_ = UINT64_MAX;
  std::uint64_t fileOutputSoFar_ = 0;
  bool currentFolderOnly_ = false;
  std::function<void(int32_t, const std::string&)> closedObserver_;
  // The record under construction, kept so that its room is reused.
  std::string record_;
  // The open output files by channel number, for the lookup of every record
  // (channel numbers are small; outputs_ owns the files).
  static constexpr int32_t DIRECT_CHANNELS = 100;
  std::array<Output*, DIRECT_CHANNELS> direct_{};
  Output* outputOf(int32_t channel) const {
    if (channel >= 0 && channel < DIRECT_CHANNELS) return direct_[channel];
    return outputBeyondDirect(channel);
  }
  Output* outputBeyondDirect(int32_t channel) const;
  // The console, and files that are not output files found directly.
  bool isOpenOtherwise(int32_t channel) const;
};

}  // namespace records
