// Writing RAR 5 header fields, for the headers of our own making that libarchive reads: the
// start of its stream, and a file header without its encryption record.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace unrar {

inline void PutLe(std::vector<std::uint8_t>& out, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void PutVint(std::vector<std::uint8_t>& out, std::uint64_t value) {
  do {
    const auto low = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    out.push_back(value ? (low | 0x80) : low);
  } while (value);
}

// A whole header from its body (the type field on): its CRC32 and size go in front.
inline std::vector<std::uint8_t> Rar5Header(const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> sized;
  PutVint(sized, body.size());
  sized.insert(sized.end(), body.begin(), body.end());
  std::vector<std::uint8_t> header;
  PutLe(header, crc32(0, sized.data(), static_cast<uInt>(sized.size())), 4);
  header.insert(header.end(), sized.begin(), sized.end());
  return header;
}

}  // namespace unrar
