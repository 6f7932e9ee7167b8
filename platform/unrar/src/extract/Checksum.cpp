#include "extract/Checksum.h"

#include <blake2.h>

#include <algorithm>

#include "Crc32.h"

namespace unrar {

struct Checksum::Blake2sp {
  blake2sp_state state;
};

Checksum::Checksum(bool withBlake2sp) {
  if (withBlake2sp) {
    blake2sp_ = std::make_unique<Blake2sp>();
    blake2sp_init(&blake2sp_->state, BLAKE2S_OUTBYTES);
  }
}

Checksum::~Checksum() = default;

void Checksum::Update(const std::uint8_t* data, std::size_t size) {
  crc_ = Crc32(data, size, crc_);
  if (blake2sp_) blake2sp_update(&blake2sp_->state, data, size);
}

bool Checksum::Matches(const Entry& entry) const {
  if (entry.crc && *entry.crc != crc_) return false;
  if (entry.blake2sp && blake2sp_) {
    blake2sp_state copy = blake2sp_->state;
    std::array<std::uint8_t, BLAKE2S_OUTBYTES> digest{};
    blake2sp_final(&copy, digest.data(), digest.size());
    if (!std::equal(digest.begin(), digest.end(), entry.blake2sp->begin())) return false;
  }
  return true;
}

}  // namespace unrar
