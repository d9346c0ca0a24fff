#include "records/channels.h"

#include <istream>
#include <ostream>

namespace records {

IoError::IoError(int32_t channel, const std::string& what)
    : std::runtime_error(what + " (channel " + std::to_string(channel) + ")"),
      channel_(channel) {}

Channels::Channels(std::istream& consoleIn, std::ostream& consoleOut)
    : consoleIn_(consoleIn), consoleOut_(consoleOut) {}

Channels::~Channels() {
  consoleOut_.flush();
}

void Channels::openWrite(int32_t channel, const std::string& name) {
  close(channel);
  auto file = std::make_unique<std::ofstream>(name, std::ios::out | std::ios::trunc);
  if (!*file) throw IoError(channel, "cannot open file '" + name + "' for writing");
  outputs_[channel] = std::move(file);
  outputNames_[channel] = name;
}

void Channels::openRead(int32_t channel, const std::string& name) {
  close(channel);
  auto file = std::make_unique<std::ifstream>(name);
  if (!*file) throw IoError(channel, "cannot open file '" + name + "' for reading");
  inputs_[channel] = std::move(file);
}

void Channels::close(int32_t channel) {
  if (auto it = outputs_.find(channel); it != outputs_.end()) {
    it->second->close();
    const bool failed = it->second->fail();
    outputs_.erase(it);
    if (failed) throw IoError(channel, "cannot write file");
    if (closedObserver_) closedObserver_(channel, outputNames_[channel]);
  }
  inputs_.erase(channel);
}

bool Channels::isOpen(int32_t channel) const {
  if (channel == CONSOLE_IN || channel == CONSOLE_OUT) return true;
  return outputs_.count(channel) > 0 || inputs_.count(channel) > 0;
}

void Channels::writeFree(int32_t channel, std::string_view text) {
  write(channel, " ", text);
}

bool Channels::readLine(int32_t channel, std::string& line) {
  std::istream& in = input(channel);
  if (!std::getline(in, line)) {
    if (in.bad()) throw IoError(channel, "cannot read");
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void Channels::flush(int32_t channel) {
  std::ostream& out = output(channel);
  out.flush();
  if (!out) throw IoError(channel, "cannot write");
}

void Channels::put(int32_t channel, std::string_view text) {
  std::ostream& out = output(channel);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw IoError(channel, "cannot write");
}

std::ostream& Channels::output(int32_t channel) {
  if (channel == CONSOLE_OUT) return consoleOut_;
  auto it = outputs_.find(channel);
  if (it == outputs_.end()) throw IoError(channel, "write to a channel that is not open");
  return *it->second;
}

std::istream& Channels::input(int32_t channel) {
  if (channel == CONSOLE_IN) return consoleIn_;
  auto it = inputs_.find(channel);
  if (it == inputs_.end()) throw IoError(channel, "read from a channel that is not open");
  return *it->second;
}

}  // namespace records
