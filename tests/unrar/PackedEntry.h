// An entry of an archive taken out as packed data, for mkrar to store again elsewhere: split
// across volumes, encrypted.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <string>

#include "RarWriter.h"
#include "archive/VolumeSet.h"

namespace unrar_test {

// The packed data and header fields of entry `name` of a fixture archive.
inline mkrar::PackedData PackedEntry(const std::filesystem::path& archive,
                                     const std::string& name) {
  unrar::VolumeSet volumes;
  EXPECT_EQ(volumes.Open(archive.string()), 0);
  while (volumes.NextEntry() == 0 && volumes.entry().name != name) {
  }
  const unrar::Entry& entry = volumes.entry();
  EXPECT_EQ(entry.name, name);
  mkrar::PackedData packed;
  packed.unpackedSize = entry.unpSize;
  packed.crc = entry.crc.value_or(0);
  packed.method = entry.method;
  packed.unpVer = entry.unpVer;
  const std::uint64_t unit = entry.format == unrar::ArchiveFormat::Rar4 ? 64 * 1024 : 128 * 1024;
  packed.dictionaryBits = static_cast<unsigned>(std::countr_zero(entry.dictionarySize / unit));
  std::uint8_t buffer[4096];
  for (std::ptrdiff_t n; (n = volumes.ReadData(buffer, sizeof buffer)) > 0;) {
    packed.bytes.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
  }
  return packed;
}

}  // namespace unrar_test
