// CRC32 (the polynomial of zlib and gzip, reflected) for every check this library makes:
// header CRCs, file data, comments and filter code alike. ISA-L's folding code runs at several
// GB/s on one core, so large files need no helper threads.
#pragma once

#include <isa-l/crc.h>

#include <cstddef>
#include <cstdint>

namespace unrar {

// The CRC32 of `size` bytes at `data` continuing from `crc` (0 to start), as zlib's crc32.
inline std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t crc = 0) {
  return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), size);
}

}  // namespace unrar
