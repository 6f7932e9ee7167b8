// The blocks of a RAR 4 volume, and edits of its file headers with their checksums fixed.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace old_methods_test {

struct Rar4Block {
  std::size_t start;
  std::size_t dataStart;  // end of the header
  std::size_t end;
  std::uint8_t type;
};

// The blocks after the volume's marker, as far as their headers' sizes lead.
inline std::vector<Rar4Block> Rar4Blocks(const std::vector<std::uint8_t>& volume) {
  std::vector<Rar4Block> blocks;
  for (std::size_t at = 7; at + 7 <= volume.size();) {
    const auto u16 = [&](std::size_t i) { return std::size_t{volume[i]} | volume[i + 1] << 8; };
    const std::size_t headerSize = u16(at + 5);
    if (headerSize < 7) break;
    std::size_t dataSize = 0;
    if ((u16(at + 3) & 0x8000) && at + 11 <= volume.size()) {
      dataSize = u16(at + 7) | u16(at + 9) << 16;
    }
    blocks.push_back({at, at + headerSize, at + headerSize + dataSize, volume[at + 2]});
    at += headerSize + dataSize;
  }
  return blocks;
}

// Lets `edit` change each file header (its bytes from the block's start) and fixes the header
// checksums.
inline void EditFileHeaders(std::vector<std::uint8_t>& volume,
                            const std::function<void(std::uint8_t* header)>& edit) {
  for (const Rar4Block& block : Rar4Blocks(volume)) {
    if (block.type != 0x74 || block.dataStart > volume.size()) continue;
    std::uint8_t* header = volume.data() + block.start;
    edit(header);
    const auto crc = crc32(0, header + 2, static_cast<uInt>(block.dataStart - block.start - 2));
    header[0] = static_cast<std::uint8_t>(crc);
    header[1] = static_cast<std::uint8_t>(crc >> 8);
  }
}

}  // namespace old_methods_test
