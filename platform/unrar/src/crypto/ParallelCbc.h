// AES-CBC decryption of long runs of whole blocks on several cores. Every CBC block depends
// only on the ciphertext before it, so a run cut into pieces decrypts piece by piece at once,
// each from the ciphertext block in front of it. On one core AES-NI decrypts 7 to 9 GB/s,
// which next to the copy and the checksum of stored data is still a tenth of an extraction.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace unrar::crypto {

// Runs shorter than this stay on the caller's thread.
constexpr std::size_t kParallelCbcFrom = 256 * 1024;

// Decrypts `size` bytes at `data` (a multiple of 16) in place, CBC under `key` (16 or 32
// bytes) from `iv`. Throws std::bad_alloc when libcrypto cannot set up the cipher.
void DecryptCbcInPlace(std::span<const std::uint8_t> key, const std::array<std::uint8_t, 16>& iv,
                       std::uint8_t* data, std::size_t size);

}  // namespace unrar::crypto
