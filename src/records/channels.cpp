/*
 * Carries out the channel table: it opens files under names checked against the roles already
 * taken, reads lines from the console or input files, writes records under a byte cap and closes
 * files. A file-name question is handled across calls: showPrompt marks it as pending in
 * askedNames_, the next readLine stores the reply and its file place, and openWrite or openRead
 * then take the name through openAccepted, refusal and failOpen. direct_ mirrors outputs_ for
 * channels 0 to 99 and is updated in step on every open and close. Failures surface as IoError,
 * and a pending stop is checked before one is thrown.
 */
#include "records/channels.h"

#include <cerrno>
#include <istream>
#include <ostream>

#include "files/messages.h"
#include "files/stop_signals.h"
#include "records/ask_again.h"
#include "records/format.h"
#include "records/questions.h"

namespace records {

IoError::IoError(int32_t channel, const std::string& what)
    : std::runtime_error(what + " (channel " + std::to_string(channel) + ")"),
      channel_(channel) {}

IoError::IoError(int32_t channel, const std::string& place, const std::string& what)
    : std::runtime_error(place + ": " + what + " (channel " + std::to_string(channel) + ")"),
      channel_(channel),
      hasPlace_(true) {}

Channels::Channels(std::istream& consoleIn, std::ostream& consoleOut)
    : consoleIn_(consoleIn), consoleOut_(consoleOut) {}

// The console is flushed before the files are closed; closeAll's message about a failed close is
// dropped here.
Channels::~Channels() {
  consoleOut_.flush();
  closeAll();
}

void Channels::noteConsoleFiles(const FileIdentity& input, const FileIdentity& output) {
  consoleInput_ = input;
  consoleOutput_ = output;
}

std::string Channels::fileLabel(int32_t channel, const std::string& name) const {
  return roleOfChannel(channel) + " " + text::quoted(name);
}

// The checks run in order: empty name, control byte, slash (only under limitToCurrentFolder), then
// the width of the reply as read. With a field of 20, a 27-character reply is refused because the
// field would have cut it.
std::optional<std::string> Channels::refusal(int32_t channel, const std::string& name) const {
  if (name.empty()) return roleOfChannel(channel) + " needs a name";
  if (files::hasControlByte(name)) {
    return "the name " + text::quoted(name) + " holds a control character; " + roleOfChannel(channel) +
           " needs another name";
  }
  if (currentFolderOnly_ && name.find('/') != std::string::npos) {
    return "the name " + text::quoted(name) + " leads out of the current folder";
  }
  if (const auto asked = askedNames_.find(channel); asked != askedNames_.end()) {
    const AskedName& question = asked->second;
    if (question.answer.size() > static_cast<size_t>(question.width)) {
      return "the name " + text::quoted(question.answer) + " has " +
             std::to_string(question.answer.size()) + " characters; " + roleOfChannel(channel) +
             " needs a name of at most " + std::to_string(question.width);
    }
  }
  FileIdentity named;
  // A name that identityOfName cannot resolve to an existing file is a new file, so no open file
  // can clash with it.
  if (!identityOfName(name, named)) return std::nullopt;  // a new file
  auto clash = [&](const FileIdentity& open, int32_t role) -> std::optional<std::string> {
    if (!named.sameFileAs(open)) return std::nullopt;
    return text::quoted(name) + " is " + roleOfChannel(role) + "; " + roleOfChannel(channel) +
           " must be another file";
  };
  // The channel's own entry is skipped; openWrite and openRead have already closed it anyway.
  for (const auto& [other, output] : outputs_) {
    if (other == channel) continue;
    if (auto why = clash(output->file.identity(), other)) return why;
  }
  for (const auto& [other, input] : inputs_) {
    if (other == channel) continue;
    if (auto why = clash(input->file.identity(), other)) return why;
  }
  if (auto why = clash(consoleInput_, CONSOLE_IN)) return why;
  if (auto why = clash(consoleOutput_, CONSOLE_OUT)) return why;
  return std::nullopt;
}

template <class Open>
std::string Channels::openAccepted(int32_t channel, std::string name, const char* purpose,
                                   Open&& open) {
  // The first call of the ask step does nothing, so the name passed in is tried before any
  // question is repeated.
  bool named = false;  // the first name comes with the call; later ones are asked for
  askUntilAccepted(
      [&] {
        if (named) name = askNameAgain(channel);
        named = true;
      },
      [&]() -> std::optional<std::string> {
        std::optional<std::string> why = refusal(channel, name);
        // Only a name asked at the console can be asked for again; a reply file
        // that cannot be read is not, since --replies names it just as often.
        bool again = askedAtConsole(channel);
        if (!why) {
          const int failure = open(name);
          if (failure == 0) return std::nullopt;
          why = "cannot open " + fileLabel(channel, name) + " for " + purpose + ": " +
                files::systemReason(failure);
          // An open failure on the reply file is never asked again, even at the console.
          again = again && channel != REPLY_FILE;
        }
        if (!again) failOpen(channel, *why);
        return why;
      },
      [&](const std::string& why) { write(CONSOLE_OUT, " ", why); });
  return name;
}

// The file-name question of the channel once more, at the console.
std::string Channels::askNameAgain(int32_t channel) {
  // Only reached after a refusal with `again` true, so askedNames_ holds the channel and at()
  // finds it.
  const AskedName question = askedNames_.at(channel);
  showPrompt(CONSOLE_OUT, question.prompt);
  std::string line;
  if (!readLine(CONSOLE_IN, line)) {
    throw IoError(CONSOLE_IN, "end of console input while a reply was expected (" +
                                  std::string(questionDescription(question.prompt)) + ")");
  }
  const std::string field = A(question.width, line);
  // Trailing blanks are cut from the field; an all-blank field gives find_last_not_of npos, npos +
  // 1 = 0, an empty name that refusal rejects.
  return field.substr(0, field.find_last_not_of(' ') + 1);
}

void Channels::openWrite(int32_t channel, const std::string& name) {
  files::throwIfStopped();
  // The old file on the channel is closed first, so if the new name is refused and the run stops,
  // the channel is left closed.
  close(channel);
  auto output = std::make_unique<Output>();
  output->name = openAccepted(channel, name, "writing",
                              [&](const std::string& n) { return output->file.open(n); });
  // Channels outside 0 to 99 are found only through outputs_ by outputBeyondDirect.
  if (channel >= 0 && channel < DIRECT_CHANNELS) direct_[channel] = output.get();
  outputs_[channel] = std::move(output);
}

void Channels::openRead(int32_t channel, const std::string& name) {
  files::throwIfStopped();
  close(channel);
  auto input = std::make_unique<Input>();
  input->name = openAccepted(channel, name, "reading",
                             [&](const std::string& n) { return input->file.open(n); });
  inputs_[channel] = std::move(input);
}

void Channels::failOpen(int32_t channel, const std::string& why) const {
  // In reply-file mode the name came from a line of the reply file: say which.
  const auto asked = askedNames_.find(channel);
  // The place is used only in reply-file mode and only when the reply came from a file line; a
  // console reply has an empty place.
  if (!consoleMode() && asked != askedNames_.end() && !asked->second.answerPlace.empty()) {
    throw IoError(channel, asked->second.answerPlace, why);
  }
  throw IoError(channel, why);
}

void Channels::close(int32_t channel) {
  if (auto it = outputs_.find(channel); it != outputs_.end()) {
    // The output is taken out of the table before it is closed, so a failWrite thrown by the close
    // leaves no stale entry in outputs_ or direct_.
    const std::unique_ptr<Output> output = std::move(it->second);
    outputs_.erase(it);
    if (channel >= 0 && channel < DIRECT_CHANNELS) direct_[channel] = nullptr;
    if (const int failure = output->file.close()) failWrite(channel, failure, output->name);
    // Reached only after a successful close, because failWrite throws.
    if (closedObserver_) closedObserver_(channel, output->name);
  }
  inputs_.erase(channel);
}

std::string Channels::closeAll() {
  std::string firstFailure;
  // Unlike close, a failure here does not stop the loop: every file is closed, and only the first
  // failure's message is kept.
  while (!outputs_.empty()) {
    const auto it = outputs_.begin();
    const int32_t channel = it->first;
    const std::unique_ptr<Output> output = std::move(it->second);
    outputs_.erase(it);
    if (channel >= 0 && channel < DIRECT_CHANNELS) direct_[channel] = nullptr;
    const int failure = output->file.close();
    if (!failure && closedObserver_) closedObserver_(channel, output->name);
    if (failure && firstFailure.empty()) {
      firstFailure = "cannot write " + fileLabel(channel, output->name) + ": " +
                     files::systemReason(failure) + " (channel " + std::to_string(channel) + ")";
    }
  }
  inputs_.clear();
  return firstFailure;
}

Channels::Output* Channels::outputBeyondDirect(int32_t channel) const {
  const auto it = outputs_.find(channel);
  return it == outputs_.end() ? nullptr : it->second.get();
}

bool Channels::isOpenOtherwise(int32_t channel) const {
  // The console channels count as open without any table entry.
  if (channel == CONSOLE_IN || channel == CONSOLE_OUT) return true;
  return outputs_.count(channel) > 0 || inputs_.count(channel) > 0;
}

void Channels::writeFree(int32_t channel, std::string_view text) {
  write(channel, " ", text);
}

bool Channels::readLine(int32_t channel, std::string& line) {
  files::throwIfStopped();
  if (channel == CONSOLE_IN) {
    if (!std::getline(consoleIn_, line)) {
      files::throwIfStopped();  // an interrupt ends a read waiting at the console
      if (consoleIn_.bad()) throw IoError(channel, "cannot read the console input");
      return false;
    }
  } else {
    auto it = inputs_.find(channel);
    if (it == inputs_.end()) throw IoError(channel, "read from a channel that is not open");
    Input& input = *it->second;
    bool got = false;
    int failure = 0;
    while ((failure = input.file.readLine(line, got)) == EINTR) files::throwIfStopped();
    if (failure == FileReader::LINE_TOO_LONG) {
      // The line too long is the one after the last line counted, hence placeAfterLastLine.
      throw IoError(channel, placeAfterLastLine(channel), "a line longer than the " +
                                 std::to_string(FileReader::MAX_LINE_BYTES) + " bytes a line may take");
    }
    if (failure) {
      throw IoError(channel, "cannot read " + fileLabel(channel, input.name) + ": " +
                                 files::systemReason(failure));
    }
    if (!got) return false;
  }
  // A CRLF line end loses its carriage return, so replies typed on either kind of system compare
  // alike.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Each name question still pending takes this line as its answer, trimmed of trailing blanks;
  // refusal later checks that answer against the field width.
  for (auto& [asked, name] : askedNames_) {
    if (name.answerPending) {
      name.answerPending = false;
      if (channel != CONSOLE_IN) name.answerPlace = placeOfLastLine(channel);
      name.answer = line.substr(0, line.find_last_not_of(' ') + 1);
    }
  }
  return true;
}

std::string Channels::placeOfLastLine(int32_t channel) const {
  const auto it = inputs_.find(channel);
  if (it == inputs_.end()) return roleOfChannel(channel);
  return text::escaped(it->second->name) + " line " + std::to_string(it->second->file.linesRead());
}

std::string Channels::placeAfterLastLine(int32_t channel) const {
  const auto it = inputs_.find(channel);
  if (it == inputs_.end()) return roleOfChannel(channel);
  return text::escaped(it->second->name) + " line " + std::to_string(it->second->file.linesRead() + 1);
}

void Channels::flush(int32_t channel) {
  files::throwIfStopped();
  if (channel == CONSOLE_OUT) {
    // errno is cleared first, so failWrite gets the stream's error number or 0, and with 0 the
    // message carries no reason.
    errno = 0;
    consoleOut_.flush();
    if (!consoleOut_) failWrite(channel, errno, "");
    return;
  }
  auto it = outputs_.find(channel);
  if (it == outputs_.end()) throw IoError(channel, "write to a channel that is not open");
  if (const int failure = it->second->file.flush()) failWrite(channel, failure, it->second->name);
}

void Channels::flushFiles() {
  for (auto& [channel, output] : outputs_) {
    if (const int failure = output->file.flush()) failWrite(channel, failure, output->name);
  }
}

void Channels::showPrompt(int32_t channel, const std::string& text) {
  if (channel == CONSOLE_OUT) {
    lastPrompt_ = text;
    // nameQuestion gives channel 0 for a prompt that is not a file-name question; a match records
    // the question as pending, to be answered by the next readLine.
    if (const NameQuestion asked = nameQuestion(text); asked.channel != 0) {
      askedNames_[asked.channel] = {text, asked.width, "", true, ""};
    }
    // The output files are written out before the console prompt appears, so a full disk is
    // reported before the user answers.
    flushFiles();
  }
  put(channel, text);
  flush(channel);
}

void Channels::put(int32_t channel, std::string_view text) {
  files::throwIfStopped();
  if (channel == CONSOLE_OUT) {
    errno = 0;
    consoleOut_.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!consoleOut_) failWrite(channel, errno, "");
    return;
  }
  Output* const output = outputOf(channel);
  if (output == nullptr) throw IoError(channel, "write to a channel that is not open");
  // The bytes are counted before the write: with a cap of 1000 and 990 written, 20 more make 1010,
  // so EFBIG is reported and nothing is written.
  fileOutputSoFar_ += text.size();
  if (fileOutputSoFar_ > fileOutputLimit_) failWrite(channel, EFBIG, output->name);
  if (const int failure = output->file.write(text)) failWrite(channel, failure, output->name);
}

void Channels::failNotOpen(int32_t channel) {
  throw IoError(channel, "write to a channel that is not open");
}

void Channels::refuseBeyondCap(int32_t channel, Output& output, size_t start) {
  // The refused record is cut from the buffer at its start, so no part of it reaches the file.
  output.file.pending().shrinkTo(start);
  failWrite(channel, EFBIG, output.name);
}

void Channels::failWrite(int32_t channel, int errorNumber, const std::string& name) {
  // When a stop is pending, the stop is thrown instead of the write error it caused.
  files::throwIfStopped();  // a write cut short by an interrupt is the interrupt's stop
  const std::string what = channel == CONSOLE_OUT ? std::string("the console output")
                                                  : fileLabel(channel, name);
  throw IoError(channel, "cannot write " + what +
                             (errorNumber ? ": " + files::systemReason(errorNumber) : std::string()));
}

}  // namespace records
