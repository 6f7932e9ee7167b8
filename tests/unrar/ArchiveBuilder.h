// Small archives for the tests, written with mkrar's writer.
#pragma once

#include <string>
#include <vector>

#include "RarWriter.h"
#include "TestSupport.h"

namespace unrar_test {

inline mkrar::Item FileItem(const std::string& name, const std::string& data) {
  mkrar::Item item;
  item.name = name;
  item.data = data;
  return item;
}

// Sets only a size and leaves the data empty: mkrar's ReadData() produces the bytes on request, so
// a large file can be described without holding its contents. PatternData() gives the same bytes
// for comparison.
inline mkrar::Item PatternItem(const std::string& name, std::uint64_t size) {
  mkrar::Item item;
  item.name = name;
  item.size = size;
  return item;
}

inline mkrar::Item LinkItem(const std::string& name, const std::string& target,
                            mkrar::Item::Kind kind = mkrar::Item::Kind::Symlink) {
  mkrar::Item item;
  item.kind = kind;
  item.name = name;
  item.linkTarget = target;
  // The modes here and in FolderItem() are octal: full rights for a link, and for a folder write
  // access for its owner only.
  item.mode = 0777;
  return item;
}

inline mkrar::Item FolderItem(const std::string& name) {
  mkrar::Item item;
  item.kind = mkrar::Item::Kind::Directory;
  item.name = name;
  item.mode = 0755;
  return item;
}

// The pattern bytes mkrar writes for a PatternItem.
inline std::string PatternData(std::uint64_t size) {
  const mkrar::Item item = PatternItem("", size);
  std::string data(size, '\0');
  // ReadData() fills the string in place from offset 0, so the string must already have its full
  // size.
  item.ReadData(0, reinterpret_cast<std::uint8_t*>(data.data()), data.size());
  return data;
}

inline std::vector<std::string> Write(const fs::path& first, const std::vector<mkrar::Item>& items,
                                      const mkrar::Options& options = {}) {
  return mkrar::WriteArchive(first.string(), items, options);
}

}  // namespace unrar_test
