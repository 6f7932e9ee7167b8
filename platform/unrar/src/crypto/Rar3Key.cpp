#include "crypto/Rar3Key.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "crypto/Libnettle.h"
#include "crypto/Wipe.h"

namespace unrar::crypto {

namespace {

constexpr std::uint32_t kRounds = 1 << 18;

std::uint32_t RotateLeft(std::uint32_t value, int bits) {
  return (value << bits) | (value >> (32 - bits));
}

// The archiver's SHA-1 hashed whole 64-byte blocks in place in the caller's buffer and left
// the last 16 words of its message schedule there, little-endian.
void OverwriteLikeOldSha1(std::uint8_t* block) {
  std::uint32_t w[80];
  for (int t = 0; t < 16; ++t) {
    w[t] = static_cast<std::uint32_t>(block[4 * t]) << 24 | block[4 * t + 1] << 16 |
           block[4 * t + 2] << 8 | block[4 * t + 3];
  }
  for (int t = 16; t < 80; ++t) w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  for (int t = 0; t < 16; ++t) {
    for (int k = 0; k < 4; ++k) block[4 * t + k] = static_cast<std::uint8_t>(w[64 + t] >> (8 * k));
  }
}

}  // namespace

Rar3Key DeriveRar3Key(std::u16string_view password, std::span<const std::uint8_t, 8> salt,
                      bool oldSha1) {
  if (password.size() > kMaxPasswordUnits) password = password.substr(0, kMaxPasswordUnits);
  // One round's input: the password in UTF-16LE, the salt, and three counter bytes.
  const std::size_t seedSize = 2 * password.size() + salt.size();
  std::vector<std::uint8_t> round(seedSize + 3);
  for (std::size_t i = 0; i < password.size(); ++i) {
    round[2 * i] = static_cast<std::uint8_t>(password[i]);
    round[2 * i + 1] = static_cast<std::uint8_t>(password[i] >> 8);
  }
  std::copy(salt.begin(), salt.end(),
            round.begin() + static_cast<std::ptrdiff_t>(2 * password.size()));

  Rar3Key result;
  const LibnettleApi& nettle = Libnettle();  // once, outside the 2^18 rounds
  sha1_ctx running;
  sha1_ctx copy;
  nettle.sha1_init(&running);
  std::uint8_t digest[SHA1_DIGEST_SIZE];
  // Rounds are hashed a batch at a time: 2^18 calls of 40 bytes each cost a third more than
  // the hashing itself. A batch ends where an IV byte is taken and stays in the L1 cache; its
  // slots keep their seed, which only the old SHA-1 changes, and take each round's counter.
  constexpr std::uint32_t kIvEvery = kRounds / 16;
  constexpr std::uint32_t kBatchRounds = 256;
  static_assert(kIvEvery % kBatchRounds == 0);
  const bool seedChanges = oldSha1 && seedSize > 64;
  std::vector<std::uint8_t> batch(round.size() * kBatchRounds);
  for (std::size_t slot = 0; slot < batch.size(); slot += round.size()) {
    std::copy_n(round.begin(), seedSize, batch.begin() + static_cast<std::ptrdiff_t>(slot));
  }
  std::size_t batched = 0;
  std::uint64_t fed = 0;
  for (std::uint32_t i = 0; i < kRounds; ++i) {
    std::uint8_t* const slot = batch.data() + batched;
    if (seedChanges) std::copy_n(round.begin(), seedSize, slot);
    slot[seedSize] = static_cast<std::uint8_t>(i);
    slot[seedSize + 1] = static_cast<std::uint8_t>(i >> 8);
    slot[seedSize + 2] = static_cast<std::uint8_t>(i >> 16);
    batched += round.size();
    if (seedChanges) {
      // The old SHA-1 got the seed and the counter as two inputs: it hashed in place the
      // blocks that lay wholly inside the seed.
      for (std::size_t d = 64 - fed % 64; d + 64 <= seedSize; d += 64) {
        OverwriteLikeOldSha1(round.data() + d);
      }
    }
    fed += round.size();
    if (i % kBatchRounds == 0 || i + 1 == kRounds) {
      nettle.sha1_update(&running, batched, batch.data());
      batched = 0;
    }
    if (i % kIvEvery == 0) {
      copy = running;
      nettle.sha1_digest(&copy, sizeof digest, digest);
      result.iv[i / kIvEvery] = digest[19];
    }
  }
  nettle.sha1_digest(&running, sizeof digest, digest);
  for (std::size_t i = 0; i < 16; ++i) result.key[i] = digest[(i & ~3u) + 3 - (i & 3)];
  Wipe(round);
  Wipe(batch);
  Wipe(digest);
  Wipe(running);
  Wipe(copy);
  WipeScratch();
  return result;
}

}  // namespace unrar::crypto
