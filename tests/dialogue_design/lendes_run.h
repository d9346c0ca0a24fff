// Runs LENDES on console replies (or a reply file) with the output file in a
// fresh temporary folder, and hands back everything it wrote.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "dialogue_design/lendes.h"
#include "temp_folder.h"

namespace dialogue_design_test {

struct LendesRun {
  std::string console;
  std::string outputFile;
  dialogue_design::DesignResult result;
  const dialogue_design::LensProfile& profile = result.profile;
  const dialogue_design::HalfTables& half = result.half;
};

// consoleReplies are typed on the console; fileReplies, when not empty, are
// the lines of a reply file on channel 50 that becomes the reply unit.
inline std::unique_ptr<LendesRun> runLendes(const std::string& consoleReplies,
                                            const std::string& fileReplies = "") {
  auto run = std::make_unique<LendesRun>();
  lenstest::TempFolder folder;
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
    records::DialogueIo io(channels, replies);
    dialogue_design::LENDES(io, run->result);
    channels.close(records::OUTPUT_FILE);
  }
  run->console = out.str();
  run->outputFile = lenstest::readFile(folder.name("output.txt"));
  return run;
}

}  // namespace dialogue_design_test
