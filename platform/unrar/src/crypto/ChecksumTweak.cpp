/*
 * Computes an HMAC-SHA256 with Nettle over a plain checksum: a BLAKE2sp digest is replaced by the
 * whole 32-byte MAC, while a CRC32 goes in as four bytes and its MAC is folded back to 32 bits.
 */
#include "crypto/ChecksumTweak.h"

#include "crypto/Libnettle.h"
#include "crypto/Wipe.h"

namespace unrar::crypto {

namespace {

std::array<std::uint8_t, 32> HmacSha256(const std::array<std::uint8_t, 32>& key,
                                        const std::uint8_t* data, std::size_t size) {
  const LibnettleApi& nettle = Libnettle();
  hmac_sha256_ctx context;
  nettle.hmac_sha256_set_key(&context, key.size(), key.data());
  nettle.hmac_sha256_update(&context, size, data);
  std::array<std::uint8_t, 32> mac;
  nettle.hmac_sha256_digest(&context, mac.size(), mac.data());
  Wipe(context);
  WipeScratch();
  return mac;
}

}  // namespace

std::uint32_t TweakCrc32(const std::array<std::uint8_t, 32>& hashKey, std::uint32_t crc) {
  // Low byte first whatever the host's byte order: 0x11223344 is hashed as 44 33 22 11.
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8),
      static_cast<std::uint8_t>(crc >> 16), static_cast<std::uint8_t>(crc >> 24)};
  const auto mac = HmacSha256(hashKey, bytes, sizeof bytes);
  std::uint32_t folded = 0;
  // XORs the MAC's eight little-endian words together: bytes 0, 4, 8 and so on to 28 all land in
  // the low 8 bits.
  for (std::size_t i = 0; i < mac.size(); ++i) folded ^= std::uint32_t{mac[i]} << (8 * (i % 4));
  return folded;
}

std::array<std::uint8_t, 32> TweakBlake2sp(const std::array<std::uint8_t, 32>& hashKey,
                                           const std::array<std::uint8_t, 32>& digest) {
  return HmacSha256(hashKey, digest.data(), digest.size());
}

}  // namespace unrar::crypto
