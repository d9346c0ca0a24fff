// The whole dialogue driven by a reply file made of the input, in a scratch
// folder of its own. Names with a slash are refused so that every file stays
// in that folder, the files of one input may hold 4 MB in all, and the folder
// is emptied after each input: no input can fill the disk.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <unistd.h>

#include "dialogue/main_loop.h"
#include "plot/plot_device.h"
#include "records/dialogue_io.h"
#include "records/session.h"

namespace {

constexpr std::uint64_t FILE_OUTPUT_LIMIT = 4u << 20;

// A console that forgets what it is shown.
class Discard : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::filesystem::path& scratch() {
  static std::filesystem::path folder;
  return folder;
}

void removeScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch(), ignored);
}

void emptyScratch() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(scratch(), ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char name[] = "/tmp/lensdesign-fuzz-XXXXXX";
  if (!::mkdtemp(name)) std::abort();
  scratch() = name;
  std::filesystem::current_path(scratch());
  std::atexit(removeScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream("replies.txt", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::istringstream consoleIn("1\nreplies.txt\n");
  Discard discard;
  std::ostream consoleOut(&discard);
  std::ostringstream errors;
  {
    records::Channels channels(consoleIn, consoleOut);
    channels.limitFileOutput(FILE_OUTPUT_LIMIT);
    channels.limitToCurrentFolder();
    records::ReplyReader replies(channels);
    plot::PlotDevice plot(channels);
    records::DialogueIo io(channels, replies);
    graph::PlotDialogue plots(io, plot);
    auto state = std::make_unique<dialogue::DesignState>();
    const int status = records::runSession(channels, errors, [&] {
      dialogue::runLensDesign(io, plot, plots, *state);
    });
    if (status != 0 && status != 1 && status != 2) std::abort();
  }
  emptyScratch();
  return 0;
}
