// The names a built shared library defines in its dynamic symbol table, read from the file itself.
#pragma once

#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace kest::test {

// Walks an ELF image in memory from the file header to the section headers, then from each dynamic
// symbol section to its entries and the string table holding their names. readAt copies with
// memcpy, so a record needs no alignment in the image, and leaves the record zeroed when its size
// check fails.
template <class Record>
Record readAt(const std::vector<char>& image, std::size_t offset) {
  Record record{};
  if (offset + sizeof record <= image.size()) std::memcpy(&record, image.data() + offset, sizeof record);
  return record;
}

// Names of the symbols the library's dynamic symbol table defines (undefined references left out).
inline std::set<std::string> definedDynamicSymbols(const char* path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  // Opening at the end makes tellg the file's size. A failed open gives -1, raised here to 0, so
  // the empty image ends in the failure below.
  std::vector<char> image(static_cast<std::size_t>(std::max<std::streamoff>(file.tellg(), 0)));
  file.seekg(0);
  file.read(image.data(), static_cast<std::streamsize>(image.size()));
  const auto header = readAt<Elf64_Ehdr>(image, 0);
  if (image.size() < sizeof header || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64) {
    ADD_FAILURE() << path << " is not a 64-bit ELF file";
    return {};
  }
  std::set<std::string> names;
  for (std::size_t index = 0; index < header.e_shnum; ++index) {
    const auto section = readAt<Elf64_Shdr>(image, header.e_shoff + index * header.e_shentsize);
    // A zero entry size would make the loop below divide by zero.
    if (section.sh_type != SHT_DYNSYM || section.sh_entsize == 0) continue;
    // For a symbol table, sh_link is the section index of its string table.
    const auto strings = readAt<Elf64_Shdr>(image, header.e_shoff + section.sh_link * header.e_shentsize);
    // Entry 0 is ELF's reserved null symbol.
    for (std::size_t entry = 1; entry < section.sh_size / section.sh_entsize; ++entry) {
      const auto symbol = readAt<Elf64_Sym>(image, section.sh_offset + entry * section.sh_entsize);
      if (symbol.st_shndx == SHN_UNDEF || symbol.st_name == 0) continue;
      names.insert(std::string(image.data() + strings.sh_offset + symbol.st_name));
    }
  }
  return names;
}

}  // namespace kest::test
