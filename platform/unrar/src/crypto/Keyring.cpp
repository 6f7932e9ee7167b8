#include "crypto/Keyring.h"

#include <algorithm>
#include <cstring>

#include "archive/TextEncoding.h"
#include "crypto/Wipe.h"

namespace unrar {

Keyring::~Keyring() { Forget(); }

void Keyring::Forget() {
  crypto::Wipe(utf8_);
  for (auto& [salt, key] : rar3_) crypto::Wipe(key);
  for (auto& [salt, keys] : rar5_) crypto::Wipe(keys);
  rar3_.clear();
  rar5_.clear();
}

void Keyring::SetPassword(std::string_view password) {
  std::string utf8 = LocaleToUtf8(password);
  if (utf8 != utf8_) {
    Forget();
    utf8_ = std::move(utf8);
  }                    // else the keys derived so far still hold
  crypto::Wipe(utf8);  // a short text stays in the moved-from string's own buffer
}

const crypto::Rar3Key* Keyring::Rar3(std::span<const std::uint8_t, 8> salt, bool oldSha1) {
  if (!HasPassword()) return nullptr;
  std::pair<std::array<std::uint8_t, 8>, bool> id{{}, oldSha1};
  std::copy(salt.begin(), salt.end(), id.first.begin());
  auto found = rar3_.find(id);
  if (found == rar3_.end()) {
    std::u16string units = Utf8ToUtf16(utf8_);
    crypto::Rar3Key key = crypto::DeriveRar3Key(units, salt, oldSha1);
    crypto::Wipe(units);
    found = rar3_.emplace(id, key).first;
    crypto::Wipe(key);
  }
  return &found->second;
}

const crypto::Rar5Keys* Keyring::Rar5(std::span<const std::uint8_t, 16> salt, unsigned kdfCount) {
  if (!HasPassword()) return nullptr;
  std::pair<std::array<std::uint8_t, 16>, unsigned> id{{}, kdfCount};
  std::copy(salt.begin(), salt.end(), id.first.begin());
  auto found = rar5_.find(id);
  if (found == rar5_.end()) {
    crypto::Rar5Keys keys = crypto::DeriveRar5Keys(utf8_, salt, kdfCount);
    found = rar5_.emplace(id, keys).first;
    crypto::Wipe(keys);
  }
  return &found->second;
}

}  // namespace unrar
