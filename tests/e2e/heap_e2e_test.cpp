// The heap of a running program is backed by huge pages where the system
// offers them on request: the part above a 2 MiB boundary carries the advice,
// and the memory a design has taken lies in a huge page.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "running_program.h"
#include "temp_folder.h"

namespace {

using lenstest::RunningProgram;
using lenstest::TempFolder;

constexpr std::uint64_t HUGE_PAGE = std::uint64_t{2} << 20;

struct Mapping {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool hugePagesAdvised = false;  // "hg" among the flags
  std::uint64_t hugeKiB = 0;      // AnonHugePages
};

// The [heap] mappings of a process, from its smaps.
std::vector<Mapping> heapMappings(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::vector<Mapping> heap;
  bool inHeap = false;
  for (std::string line; std::getline(smaps, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first.find('-') != std::string::npos && line.find("[heap]") != std::string::npos) {
      Mapping m;
      m.start = std::stoull(first.substr(0, first.find('-')), nullptr, 16);
      m.end = std::stoull(first.substr(first.find('-') + 1), nullptr, 16);
      heap.push_back(m);
      inHeap = true;
    } else if (first.find('-') != std::string::npos && first.find(':') == std::string::npos) {
      inHeap = false;
    } else if (inHeap && first == "AnonHugePages:") {
      words >> heap.back().hugeKiB;
    } else if (inHeap && first == "VmFlags:") {
      for (std::string flag; words >> flag;) heap.back().hugePagesAdvised |= flag == "hg";
    }
  }
  return heap;
}

std::string firstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Free memory in KiB, from /proc/meminfo.
std::uint64_t freeKiB() {
  std::ifstream in("/proc/meminfo");
  for (std::string name; in >> name;) {
    std::uint64_t value = 0;
    in >> value;
    if (name == "MemAvailable:") return value;
    in.ignore(256, '\n');
  }
  return 0;
}

TEST(Heap, ADesignLiesInHugePagesWhereTheSystemOffersThem) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator owns the heap";
#endif
  if (!LENS_HUGE_PAGE_HEAP) GTEST_SKIP() << "this build leaves the heap as the C library sets it";
  const std::string offer = firstLine("/sys/kernel/mm/transparent_hugepage/enabled");
  if (offer.empty() || offer.find("[never]") != std::string::npos) {
    GTEST_SKIP() << "this system offers no transparent huge pages";
  }
  TempFolder folder;
  RunningProgram program(folder);
  // A 3501-sample design, then the program waits at the plot menu.
  program.type("0\nlens.out\n1\n2.56\n10 10\n1\n1\n0.002857143\nn\n");
  ASSERT_TRUE(program.waitFor("      3)Picture "));

  const std::vector<Mapping> heap = heapMappings(program.pid());
  const Mapping* advised = nullptr;
  for (const Mapping& m : heap) {
    if (m.hugePagesAdvised) advised = &m;
  }
  ASSERT_NE(advised, nullptr) << "no part of the heap is advised for huge pages";
  EXPECT_EQ(advised->start % HUGE_PAGE, 0u);
  EXPECT_GE(advised->end - advised->start, 4 * HUGE_PAGE);
  // With memory to spare the system gives the huge page the design touched;
  // one small page touched before the advice would have kept it small.
  if (freeKiB() > (std::uint64_t{1} << 20)) {
    EXPECT_GE(advised->hugeKiB, 2048u);
  }
}

}  // namespace
