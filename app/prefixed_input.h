// A console input that first gives fixed text and then what the real console
// gives: `--replies FILE` types "1" and the file name for the user, and the
// dialogue reads them exactly as if they had been typed.
#pragma once

#include <istream>
#include <streambuf>
#include <string>

namespace app {

class PrefixedBuffer : public std::streambuf {
 public:
  PrefixedBuffer(std::string prefix, std::streambuf* rest) : prefix_(std::move(prefix)), rest_(rest) {}

 protected:
  int_type underflow() override {
    if (!prefixGiven_) {
      prefixGiven_ = true;
      if (!prefix_.empty()) {
        setg(prefix_.data(), prefix_.data(), prefix_.data() + prefix_.size());
        return traits_type::to_int_type(prefix_.front());
      }
    }
    // One character at a time from the console, so a prompt never waits for more.
    const int_type c = rest_ ? rest_->sbumpc() : traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return c;
    current_ = traits_type::to_char_type(c);
    setg(&current_, &current_, &current_ + 1);
    return c;
  }

 private:
  std::string prefix_;
  std::streambuf* rest_;
  bool prefixGiven_ = false;
  char current_ = 0;
};

// An input stream over a PrefixedBuffer.
class PrefixedInput : public std::istream {
 public:
  PrefixedInput(std::string prefix, std::istream& rest)
      : std::istream(nullptr), buffer_(std::move(prefix), rest.rdbuf()) {
    rdbuf(&buffer_);
  }

 private:
  PrefixedBuffer buffer_;
};

}  // namespace app
