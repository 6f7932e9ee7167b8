// CRC32 of large blocks on several cores. zlib's crc32 runs at about 1 GB/s here, slower
// than reading and writing stored data; a block is cut into pieces whose CRCs a few worker
// threads compute and crc32_combine joins. Small blocks, and machines with one core, stay on
// the caller's thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace unrar {

// crc32_z(crc, data, size), computed in parallel where that pays.
std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

}  // namespace unrar
