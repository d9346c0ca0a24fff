// Reading an input file whole: every byte, or the system's own reason.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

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
  struct Case {
    const char* what;
    std::string path, bytes, reason;
  } const cases[] = {
      {"empty", folder.file("empty", ""), "", ""},
      {"binary, several reads", folder.file("large", large), large, ""},
      {"missing", folder.name("missing.csv"), "", std::strerror(ENOENT)},
      {"a folder", folder.name("dir"), "", std::strerror(EISDIR)},
  };
  for (const Case& c : cases) {
    const files::WholeFile file = files::readWholeFile(c.path);
    EXPECT_EQ(file.read(), c.reason.empty()) << c.what;
    EXPECT_TRUE(file.bytes == c.bytes) << c.what << ": " << file.bytes.size() << " bytes";
    EXPECT_EQ(file.reason, c.reason) << c.what;
  }
}

}  // namespace
