// The files a subcommand writes: each one whole or untouched.
//
// Every input and output is claimed up front, inputs first, before any work:
// a name that leads to a file another output or an input of the command
// already has (same device and inode, or the same path once symbolic links
// and "." and ".." are resolved) is refused, and so is standard output ("-")
// for binary content. A symbolic link in a sticky folder open to everyone
// that neither the user nor the folder's owner owns is not followed (the
// kernel's rule for such links). Claiming checks that the target's folder
// takes files, so an unwritable folder is found before the work; the
// temporary file is made only when writing starts, unnamed where the file
// system allows, so a run killed before its commit leaves nothing behind.
// Renderers stream into that file; commit() renames every file written over
// its name once all are complete. On an error, an interrupt (SIGINT, SIGTERM,
// SIGHUP) or a refusal the temporary files are removed and every file that
// was there before is as it was; when a rename fails after others were done,
// the message names the files already written.
//
// Targets that are not regular files (/dev/null, a pipe) and standard output
// cannot be replaced by a rename: they are written directly when the output
// is written.
//
// Failures are thrown as StopRun: OutputRefusal (status 64) for names that
// conflict, 2 for a file that cannot be made or written (the message names
// the file and gives the system's reason), 128 + the signal after an
// interrupt. The message does not start with the program's name.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "files/exit_status.h"

namespace files {

// What an output holds: only text may go to standard output.
enum class Content { Text, Binary };

// The largest file an output may become: commands refuse larger ones up
// front; a write beyond it fails here like a full disk (EFBIG).
inline constexpr std::uint64_t MAX_OUTPUT_BYTES = std::uint64_t{2} << 30;

// Names on the command line that give one file two roles, or binary content
// to standard output: a command-line error.
class OutputRefusal : public StopRun {
 public:
  explicit OutputRefusal(const std::string& what) : StopRun(EXIT_USAGE, what) {}
};

class OutputFiles {
 public:
  // Summary lines go to `console`, or to `errors` while an output goes to
  // standard output. Installs the stop-signal handlers: from here on an
  // interrupt ends the writing, not the program.
  explicit OutputFiles(std::ostream& console, std::ostream& errors);
  ~OutputFiles();  // removes every temporary file not renamed
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // A file the command reads; no output may be it. `role` is a noun phrase
  // for messages ("a plot file to read").
  void claimInput(const std::string& role, const std::string& path);
  // An output; an empty path claims nothing. `role` is a noun phrase ("the
  // file of --csv"), also the key for writing it.
  void claim(const std::string& role, const std::string& path, Content content);
  bool claimed(const std::string& role) const;

  // Where summary lines go: the console, or the error stream when an output
  // takes standard output.
  std::ostream& summary();

  // Writes a claimed output: `render` streams the bytes. The stream throws
  // (StopRun) on a write failure or an interrupt; whatever `render` throws
  // discards this output and is passed on.
  void write(const std::string& role, const std::function<void(std::ostream&)>& render);
  // For a library that writes a file by name itself: `writeFile` gets the
  // temporary file's path (for a device, the device's) and returns an empty
  // string on success or what went wrong. Never for standard output.
  void writeAtPath(const std::string& role,
                   const std::function<std::string(const std::string& path)>& writeFile);
  // An output kept open for writing bit by bit (a table growing row by row):
  // the same stream until commit().
  std::ostream& stream(const std::string& role);

  // For a command that can end its outputs early (a sweep): an interrupt no
  // longer ends any write; the command sees it with stopSignal(), completes
  // each output with what is finished, commits and ends with 128 + the signal.
  void finishOutputsOnStop() { finishOnStop_ = true; }
  // The interrupt noted and not yet acted on, or 0.
  int stopSignal() const;
  // Throws the stop of a noted interrupt (unless outputs finish on a stop);
  // commands call it between long steps that write nothing.
  void throwIfStopped() const;

  // Checks that the summary reached its stream, then renames every output
  // written over its name (interrupts wait until all are renamed); outputs
  // claimed and never written are dropped. Returns the names written.
  std::vector<std::string> commit();

 private:
  struct Output;
  Output& outputFor(const std::string& role);
  Output& openOutput(const std::string& role);
  void refuseConflicts(const Output& claim) const;
  void finishWriting(Output& output);
  void discard(Output& output);
  void makeTemporary(Output& output, bool named);
  int putInPlace(Output& output);
  static StopRun renamesStopped(const std::string& path, int errorNumber, const std::vector<std::string>& renamed);

  std::ostream& console_;
  std::ostream& errors_;
  std::vector<std::unique_ptr<Output>> outputs_;  // inputs too, in claiming order
  bool finishOnStop_ = false;
  bool toStandardOutput_ = false;
};

// A size for messages: "3.26 GiB", "512.00 MiB", "4096 bytes".
std::string sizeText(std::uint64_t bytes);

// The message of a stop by signal for a command's files: "stopped by SIGINT;
// no file was changed".
std::string stoppedWithoutChange(int signal);

}  // namespace files
