// The program as built: a static position-independent executable wherever
// the toolchain can link one, so that a start loads no shared library.
#include <elf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// A static executable has no program interpreter (PT_INTERP) to load shared
// libraries; a position-independent one is of type ET_DYN.
TEST(Program, IsAStaticPositionIndependentExecutable) {
  if (!LENS_PROGRAM_STATIC) GTEST_SKIP() << "this build links the program dynamically";
  std::ifstream file(LENS_PROGRAM, std::ios::binary);
  Elf64_Ehdr header{};
  ASSERT_TRUE(file.read(reinterpret_cast<char*>(&header), sizeof header));
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(header.e_ident), 4), "\177ELF");
  ASSERT_EQ(header.e_ident[EI_CLASS], ELFCLASS64);
  EXPECT_EQ(header.e_type, ET_DYN);
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    file.seekg(static_cast<std::streamoff>(header.e_phoff + i * header.e_phentsize));
    ASSERT_TRUE(file.read(reinterpret_cast<char*>(&segment), sizeof segment));
    EXPECT_NE(segment.p_type, static_cast<Elf64_Word>(PT_INTERP)) << "segment " << i;
  }
}

}  // namespace
