// Runs LENDES on console replies (or a reply file) with the output file in a
// fresh temporary folder, and hands back everything it wrote.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "design/lendes.h"

namespace design_test {

struct LendesRun {
  std::string console;
  std::string outputFile;
  design::LensProfile profile;
  design::HalfTables half;
};

inline std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A temporary folder removed when the object goes.
class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("lendes_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// consoleReplies are typed on the console; fileReplies, when not empty, are
// the lines of a reply file on channel 50 that becomes the reply unit.
inline std::unique_ptr<LendesRun> runLendes(const std::string& consoleReplies,
                                            const std::string& fileReplies = "") {
  auto run = std::make_unique<LendesRun>();
  TempFolder folder;
  std::istringstream in(consoleReplies);
  std::ostringstream out;
  {
    records::Channels channels(in, out);
    records::ReplyReader replies(channels);
    if (!fileReplies.empty()) {
      std::ofstream(folder.path() / "replies.txt") << fileReplies;
      channels.openRead(records::REPLY_FILE, (folder.path() / "replies.txt").string());
      replies.useReplyFile();
    }
    channels.openWrite(records::OUTPUT_FILE, (folder.path() / "output.txt").string());
    design::LENDES(channels, replies, run->profile, run->half);
    channels.close(records::OUTPUT_FILE);
  }
  run->console = out.str();
  run->outputFile = readWhole(folder.path() / "output.txt");
  return run;
}

}  // namespace design_test
