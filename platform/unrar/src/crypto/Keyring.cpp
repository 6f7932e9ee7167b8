/*
 * Holds one password as UTF-8 and two caches of keys derived from it, one for each RAR generation.
 * A lookup derives a key on its first request and returns a pointer into the cache afterwards.
 * Setting a different password wipes both caches, which ends the life of those pointers.
 */
#include "crypto/Keyring.h"

#include <algorithm>
#include <cstring>

#include "archive/TextEncoding.h"

namespace unrar {

Keyring::~Keyring() { Forget(); }

void Keyring::Forget() {
  // Wiping comes before clearing, because clear() frees the map nodes without erasing their bytes.
  // explicit_bzero is used since a compiler may not optimise it away.
  explicit_bzero(utf8_.data(), utf8_.size());
  utf8_.clear();
  for (auto& [salt, key] : rar3_) explicit_bzero(&key, sizeof key);
  for (auto& [salt, keys] : rar5_) explicit_bzero(&keys, sizeof keys);
  rar3_.clear();
  rar5_.clear();
}

void Keyring::SetPassword(std::string_view password) {
  std::string utf8 = LocaleToUtf8(password);
  if (utf8 == utf8_) {
    explicit_bzero(utf8.data(), utf8.size());
    return;  // the keys derived so far still hold
  }
  Forget();
  utf8_ = std::move(utf8);
}

const crypto::Rar3Key* Keyring::Rar3(std::span<const std::uint8_t, 8> salt, bool oldSha1) {
  if (!HasPassword()) return nullptr;
  // The SHA-1 variant is part of the cache key, so one salt can have two entries.
  std::pair<std::array<std::uint8_t, 8>, bool> id{{}, oldSha1};
  std::copy(salt.begin(), salt.end(), id.first.begin());
  auto found = rar3_.find(id);
  if (found == rar3_.end()) {
    std::u16string units = Utf8ToUtf16(utf8_);
    found = rar3_.emplace(id, crypto::DeriveRar3Key(units, salt, oldSha1)).first;
    explicit_bzero(units.data(), units.size() * sizeof(char16_t));
  }
  // std::map keeps its elements in place on insertion, so later derivations leave this pointer
  // valid.
  return &found->second;
}

const crypto::Rar5Keys* Keyring::Rar5(std::span<const std::uint8_t, 16> salt, unsigned kdfCount) {
  if (!HasPassword()) return nullptr;
  std::pair<std::array<std::uint8_t, 16>, unsigned> id{{}, kdfCount};
  std::copy(salt.begin(), salt.end(), id.first.begin());
  auto found = rar5_.find(id);
  if (found == rar5_.end()) {
    found = rar5_.emplace(id, crypto::DeriveRar5Keys(utf8_, salt, kdfCount)).first;
  }
  return &found->second;
}

}  // namespace unrar
