// Reading an input file whole: every byte, or the system's own reason; only
// regular files, and none above the cap.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "files/whole_file.h"
#include "temp_folder.h"

namespace {

TEST(WholeFile, EveryByteOrTheSystemsReason) {
  lenstest::TempFolder folder;
  // Larger than one read, with NUL and CR bytes and no final newline.
  std::string large(200000, 'x');
  large[7] = '\0';
  large[100000] = '\r';
  std::filesystem::create_directory(folder.name("dir"));
  const std::string fifo = folder.name("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::string path, bytes, reason;
    std::uint64_t cap = files::MAX_INPUT_BYTES;
  } const cases[] = {
      {"empty", folder.file("empty", ""), "", ""},
      {"binary, several reads", folder.file("large", large), large, ""},
      {"missing", folder.name("missing.csv"), "", std::strerror(ENOENT)},
      {"a folder", folder.name("dir"), "", std::strerror(EISDIR)},
      {"a device that never ends", "/dev/zero", "", "not a regular file"},
      {"a pipe with no writer", fifo, "", "not a regular file"},
      {"at the cap", folder.file("ten", "0123456789"), "0123456789", "", 10},
      {"over the cap", folder.file("eleven", "0123456789\n"), "", "larger than the 10 bytes an input file may take", 10},
  };
  for (const Case& c : cases) {
    const files::WholeFile file = files::readWholeFile(c.path, c.cap);
    EXPECT_EQ(file.read(), c.reason.empty()) << c.what;
    EXPECT_TRUE(file.bytes == c.bytes) << c.what << ": " << file.bytes.size() << " bytes";
    EXPECT_EQ(file.reason, c.reason) << c.what;
  }
}

}  // namespace
