/*
 * Runs PBKDF2 three times over one password and salt with slightly different iteration counts to
 * get the RAR 5 keys, and handles the checksum that guards a stored check value. DeriveRar5Keys
 * puts two chains on threads of their own, runs the third on the caller's and folds the longest
 * one to 8 bytes. CheckValueIntact accepts what CheckValueRecord builds.
 */
#include "crypto/Rar5Key.h"

#include <algorithm>
#include <cstring>
#include <future>

#include "crypto/Libcrypto.h"
#include "crypto/Libnettle.h"

namespace unrar::crypto {

namespace {

std::array<std::uint8_t, 32> Pbkdf2(std::string_view password,
                                    std::span<const std::uint8_t, 16> salt,
                                    std::uint32_t iterations) {
  const LibnettleApi& nettle = Libnettle();
  hmac_sha256_ctx mac{};
  nettle.hmac_sha256_set_key(&mac, password.size(),
                             reinterpret_cast<const std::uint8_t*>(password.data()));
  std::array<std::uint8_t, 32> out{};
  // The 32 bytes asked for are exactly one SHA-256 output, so this is a single chain of
  // `iterations` HMACs.
  nettle.pbkdf2(&mac, reinterpret_cast<nettle_hash_update_func*>(nettle.hmac_sha256_update),
                reinterpret_cast<nettle_hash_digest_func*>(nettle.hmac_sha256_digest),
                SHA256_DIGEST_SIZE, iterations, salt.size(), salt.data(), out.size(), out.data());
  explicit_bzero(&mac, sizeof mac);
  return out;
}

}  // namespace

Rar5Keys DeriveRar5Keys(std::string_view password, std::span<const std::uint8_t, 16> salt,
                        unsigned kdfCount) {
  // A count of 15 gives 32768, so the chains take 32768, 32784 and 32800 iterations. The clamp
  // also keeps the shift within 32 bits.
  const std::uint32_t iterations = std::uint32_t{1} << std::min(kdfCount, kMaxRar5KdfCount);
  // The three chains differ only in length: they run side by side, so a derivation costs
  // one chain's time where there are cores.
  auto hashKey = std::async(std::launch::async, Pbkdf2, password, salt, iterations + 16);
  // Both tasks hold views of the caller's password and salt, not copies, so they must end before
  // this function does; the futures of std::async wait even when an exception unwinds.
  auto check = std::async(std::launch::async, Pbkdf2, password, salt, iterations + 32);
  Rar5Keys keys;
  keys.key = Pbkdf2(password, salt, iterations);
  keys.hashKey = hashKey.get();
  std::array<std::uint8_t, 32> checkChain = check.get();
  // check[0] becomes the XOR of chain bytes 0, 8, 16 and 24; the fold relies on `check` starting
  // as zeros.
  for (std::size_t i = 0; i < checkChain.size(); ++i) keys.check[i % 8] ^= checkChain[i];
  explicit_bzero(checkChain.data(), checkChain.size());
  return keys;
}

bool CheckValueIntact(std::span<const std::uint8_t, 12> stored) {
  std::uint8_t digest[SHA256_DIGEST_LENGTH];
  Libcrypto().SHA256(stored.data(), 8, digest);
  return std::equal(stored.begin() + 8, stored.end(), digest);
}

std::array<std::uint8_t, 12> CheckValueRecord(const std::array<std::uint8_t, 8>& check) {
  std::array<std::uint8_t, 12> record{};
  std::uint8_t digest[SHA256_DIGEST_LENGTH];
  Libcrypto().SHA256(check.data(), check.size(), digest);
  std::copy(check.begin(), check.end(), record.begin());
  std::copy_n(digest, 4, record.begin() + 8);
  return record;
}

}  // namespace unrar::crypto
