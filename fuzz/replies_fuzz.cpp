// The reply reader on any bytes, at the console and from a reply file. The
// first byte chooses the kinds of reply asked for; the rest is what was typed.
// Checked beyond "no crash": a real accepted is finite, and at the console
// every message line shows only printable bytes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "records/replies.h"

namespace {

using records::Channels;
using records::ReplyReader;

// Asks replies of the kinds the shape picks until the input runs out.
void askAll(Channels& channels, ReplyReader& replies, uint8_t shape) {
  for (int question = 0;; ++question) {
    const int kind = (shape >> ((question % 4) * 2)) & 3;
    channels.prompt(records::CONSOLE_OUT, " Enter Lens Dielectric Constant ");
    if (kind == 0) {
      int32_t a = 0;
      replies.values(a);
    } else if (kind == 1) {
      float a = 0, b = 0;
      replies.values(a, b);
      if (!std::isfinite(a) || !std::isfinite(b)) std::abort();
    } else if (kind == 2) {
      int32_t a = 0;
      float b = 0;
      replies.values(b, a);
      if (!std::isfinite(b)) std::abort();
    } else {
      int32_t answer = 0;
      records::NYES(replies, answer);
    }
  }
}

bool printableLines(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\n' && (byte < 0x20 || byte == 0x7f)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t shape = data[0];
  const std::string typed(reinterpret_cast<const char*>(data) + 1, size - 1);
  {
    std::istringstream in(typed);
    std::ostringstream out;
    Channels channels(in, out);
    ReplyReader replies(channels);
    try {
      askAll(channels, replies, shape);
    } catch (const records::IoError&) {
    }
    if (!printableLines(out.str())) std::abort();
  }
  {
    const std::string name = (std::filesystem::temp_directory_path() /
                              ("lensdesign-fuzz-replies-" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    std::ofstream(name, std::ios::binary) << typed;
    std::istringstream in;
    std::ostringstream out;
    Channels channels(in, out);
    ReplyReader replies(channels);
    try {
      channels.openRead(records::REPLY_FILE, name);
      replies.useReplyFile();
      askAll(channels, replies, shape);
    } catch (const records::IoError&) {
    }
    std::remove(name.c_str());
  }
  return 0;
}
