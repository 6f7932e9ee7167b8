#include "extract/Checksum.h"

#include <blake2.h>
#include <zlib.h>

#include <algorithm>

#include "crypto/ChecksumTweak.h"
#include "extract/ParallelCrc32.h"

namespace unrar {

struct Checksum::Blake2sp {
  blake2sp_state state;
};

Checksum::Checksum(bool withBlake2sp) : crc_(crc32(0, nullptr, 0)) {
  if (withBlake2sp) {
    blake2sp_ = std::make_unique<Blake2sp>();
    blake2sp_init(&blake2sp_->state, BLAKE2S_OUTBYTES);
  }
}

Checksum::~Checksum() = default;

void Checksum::Update(const std::uint8_t* data, std::size_t size) {
  crc_ = Crc32Update(crc_, data, size);
  if (blake2sp_) blake2sp_update(&blake2sp_->state, data, size);
}

std::array<std::uint8_t, 32> Checksum::Blake2spDigest() const {
  blake2sp_state copy = blake2sp_->state;
  std::array<std::uint8_t, BLAKE2S_OUTBYTES> digest{};
  blake2sp_final(&copy, digest.data(), digest.size());
  return digest;
}

bool Checksum::Matches(const Entry& entry) const {
  if (entry.crc && *entry.crc != crc_) return false;
  if (entry.blake2sp && blake2sp_ && Blake2spDigest() != *entry.blake2sp) return false;
  return true;
}

bool Checksum::MatchesKeyed(const Entry& entry, const std::array<std::uint8_t, 32>& hashKey) const {
  if (entry.crc && *entry.crc != crypto::TweakCrc32(hashKey, crc_)) return false;
  if (entry.blake2sp && blake2sp_ &&
      crypto::TweakBlake2sp(hashKey, Blake2spDigest()) != *entry.blake2sp) {
    return false;
  }
  return true;
}

}  // namespace unrar
