// RAR 5's keyed checksums of encrypted files (encryption flag 0x0002): the stored CRC32 and
// BLAKE2sp values are HMAC-SHA256 of the plain ones under the hash key, so that they reveal
// nothing about the contents.
#pragma once

#include <array>
#include <cstdint>

namespace unrar::crypto {

std::uint32_t TweakCrc32(const std::array<std::uint8_t, 32>& hashKey, std::uint32_t crc);
std::array<std::uint8_t, 32> TweakBlake2sp(const std::array<std::uint8_t, 32>& hashKey,
                                           const std::array<std::uint8_t, 32>& digest);

}  // namespace unrar::crypto
