/*
 * Keeps running checksums of a file's unpacked bytes and compares them with the header's. The
 * constructor decides whether BLAKE2sp runs beside the CRC, Update feeds both block by block in
 * file order, and the two match functions compare the results, directly or after keying them.
 */
#include "extract/Checksum.h"

#include <blake2.h>

#include <algorithm>
#include <optional>

#include "Crc32.h"
#include "RuntimeLibrary.h"
#include "crypto/ChecksumTweak.h"

namespace unrar {

namespace {

// libb2, and the OpenMP runtime it pulls in, are loaded by the first file whose header records
// a BLAKE2sp hash: every other archive would load and relocate them for nothing.
struct Blake2spApi {
  decltype(&blake2sp_init) init = nullptr;
  decltype(&blake2sp_update) update = nullptr;
  decltype(&blake2sp_final) final = nullptr;
};

const Blake2spApi* LoadBlake2sp() {
  // The static runs the load once per process and keeps a failure too, so a missing library is not
  // tried again.
  static const std::optional<Blake2spApi> loaded =
      OpenTable<Blake2spApi>("libb2.so.1", [](void* library, Blake2spApi& api) {
        return Bind(library, "blake2sp_init", api.init) &&
               Bind(library, "blake2sp_update", api.update) &&
               Bind(library, "blake2sp_final", api.final);
      });
  return loaded ? &*loaded : nullptr;
}

}  // namespace

struct Checksum::Blake2sp {
  const Blake2spApi* api;
  blake2sp_state state;
};

Checksum::Checksum(bool withBlake2sp) : wantsBlake2sp_(withBlake2sp) {
  if (!withBlake2sp) return;
  // If the library cannot be loaded, blake2sp_ stays null and only the CRC is computed.
  if (const Blake2spApi* api = LoadBlake2sp()) {
    blake2sp_ = std::make_unique<Blake2sp>();
    blake2sp_->api = api;
    api->init(&blake2sp_->state, BLAKE2S_OUTBYTES);
  }
}

Checksum::~Checksum() = default;

void Checksum::Update(const std::uint8_t* data, std::size_t size) {
  crc_ = Crc32(data, size, crc_);
  if (blake2sp_) blake2sp_->api->update(&blake2sp_->state, data, size);
}

std::array<std::uint8_t, 32> Checksum::Blake2spDigest() const {
  // Finishing alters the state, so it is done on a copy: the digest can be taken again, or more
  // data added. Callers check first that blake2sp_ is set.
  blake2sp_state copy = blake2sp_->state;
  std::array<std::uint8_t, BLAKE2S_OUTBYTES> digest{};
  blake2sp_->api->final(&copy, digest.data(), digest.size());
  return digest;
}

bool Checksum::Matches(const Entry& entry) const {
  if (entry.crc && *entry.crc != crc_) return false;
  // A recorded hash that could not be computed counts as a mismatch, even when the CRC agrees.
  if (entry.blake2sp && (!blake2sp_ || Blake2spDigest() != *entry.blake2sp)) return false;
  return true;
}

bool Checksum::MatchesKeyed(const Entry& entry, const std::array<std::uint8_t, 32>& hashKey) const {
  // The header holds only keyed values, so the computed ones are keyed the same way before
  // comparing.
  if (entry.crc && *entry.crc != crypto::TweakCrc32(hashKey, crc_)) return false;
  if (entry.blake2sp &&
      (!blake2sp_ || crypto::TweakBlake2sp(hashKey, Blake2spDigest()) != *entry.blake2sp)) {
    return false;
  }
  return true;
}

}  // namespace unrar
