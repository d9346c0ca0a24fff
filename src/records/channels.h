// The channel table: every file and the console are addressed by a fixed
// channel number, and this object owns them all and their error handling.
//
//   5 console input    6 console output   50 reply file
//  66 output file     13 plot file        43 tor file
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace records {

inline constexpr int32_t CONSOLE_IN = 5;
inline constexpr int32_t CONSOLE_OUT = 6;
inline constexpr int32_t REPLY_FILE = 50;
inline constexpr int32_t OUTPUT_FILE = 66;
inline constexpr int32_t PLOT_FILE = 13;
inline constexpr int32_t TOR_FILE = 43;

// An unreadable reply, the end of the reply source, or a file that cannot be
// opened or written. The program stops on it with the message.
class IoError : public std::runtime_error {
 public:
  IoError(int32_t channel, const std::string& what);
  int32_t channel() const { return channel_; }

 private:
  int32_t channel_;
};

// A refusal that ends the run after its message has been written, with the
// given exit status.
class StopRun : public std::runtime_error {
 public:
  StopRun(int status, const std::string& what) : std::runtime_error(what), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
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
  bool isOpen(int32_t channel) const;
  // Called with the channel and file name each time an output file has been
  // closed and written completely (the SVG pages of plot files hang on it).
  void onOutputClosed(std::function<void(int32_t, const std::string&)> observer) {
    closedObserver_ = std::move(observer);
  }

  // One record: the parts in order, then a line end.
  template <class... Parts>
  void write(int32_t channel, const Parts&... parts) {
    std::string line;
    line.reserve(128);
    (line.append(parts), ...);
    line.push_back('\n');
    put(channel, line);
  }
  // A prompt: the parts with no line end; the console is flushed.
  template <class... Parts>
  void prompt(int32_t channel, const Parts&... parts) {
    std::string line;
    (line.append(parts), ...);
    put(channel, line);
    flush(channel);
  }
  // A free-form record: one blank, then the text.
  void writeFree(int32_t channel, std::string_view text);

  // Reads one line without its line end; false at the end of the source.
  bool readLine(int32_t channel, std::string& line);

  void flush(int32_t channel);

 private:
  void put(int32_t channel, std::string_view text);
  std::ostream& output(int32_t channel);
  std::istream& input(int32_t channel);

  std::istream& consoleIn_;
  std::ostream& consoleOut_;
  std::map<int32_t, std::unique_ptr<std::ofstream>> outputs_;
  std::map<int32_t, std::unique_ptr<std::ifstream>> inputs_;
  std::map<int32_t, std::string> outputNames_;
  std::function<void(int32_t, const std::string&)> closedObserver_;
};

}  // namespace records
