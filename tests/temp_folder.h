// A fresh folder for one test, removed afterwards.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace lenstest {

// Each folder is named from the process id and a per-process counter, so parallel test processes
// and several folders in one test get different paths. Copying is deleted so that only one
// destructor removes a given folder.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("lenstest-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Clears any leftover folder of the same name from an earlier process that had this id.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // The error_code overload reports failure instead of throwing, so the destructor does not
    // throw.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string name(const std::string& file) const { return (path_ / file).string(); }

  // Writes a file in the folder and returns its path.
  std::string file(const std::string& name, const std::string& contents) const {
    const auto full = path_ / name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned; binary mode writes the bytes unchanged.
    std::ofstream(full, std::ios::binary) << contents;
    return full.string();
  }

 private:
  std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
  // An unopened stream yields an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace lenstest
