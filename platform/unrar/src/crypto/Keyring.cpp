/*
 * Answers each request for a key from a map, deriving the key first when the map has none for that
 * salt. The cheap refusals, such as no password or too many salts, come before the slow
 * derivation. A change of password drops the cached keys and the verdicts on the old one, while
 * the record of salts and the derivation count last as long as the object.
 */
#include "crypto/Keyring.h"

#include <algorithm>
#include <cstring>

#include "archive/TextEncoding.h"
#include "crypto/Wipe.h"
#include "unrar.h"

namespace unrar {

// Meant for failures: Ok would come out as ERAR_BAD_DATA, like Damaged.
int KeyFailureCode(KeyStatus status) {
  switch (status) {
    case KeyStatus::NoPassword:
      return ERAR_MISSING_PASSWORD;
    case KeyStatus::WrongPassword:
      return ERAR_BAD_PASSWORD;
    case KeyStatus::TooManySalts:
      return ERAR_KEY_LIMIT;
    case KeyStatus::Ok:
    case KeyStatus::Damaged:
      break;
  }
  return ERAR_BAD_DATA;
}

Keyring::~Keyring() { Forget(); }

// Leaves saltsDerived_ alone, so a new password does not renew the salt allowance. The wipes
// precede clear(), which frees the nodes without erasing them.
void Keyring::Forget() {
  crypto::Wipe(utf8_);
  for (auto& [salt, key] : rar3_) crypto::Wipe(key);
  for (auto& [salt, keys] : rar5_) crypto::Wipe(keys);
  rar3_.clear();
  rar5_.clear();
  confirmed_ = false;
  refuted_ = false;
}

void Keyring::SetPassword(std::string_view password) {
  std::string utf8 = LocaleToUtf8(password);
  if (utf8 != utf8_) {
    Forget();
    utf8_ = std::move(utf8);
  }                    // else the keys derived so far still hold
  crypto::Wipe(utf8);  // a short text stays in the moved-from string's own buffer
}

// With eight salts counted a ninth is refused, but one of the eight may be derived again, as after
// a change of password.
bool Keyring::MayDerive(std::vector<std::uint8_t> id) {
  if (saltsDerived_.size() >= kMaxSalts && !saltsDerived_.contains(id)) return false;
  saltsDerived_.insert(std::move(id));
  ++derivations_;
  return true;
}

FoundKey<crypto::Rar3Key> Keyring::Rar3(std::span<const std::uint8_t, 8> salt, bool oldSha1) {
  if (!HasPassword()) return {KeyStatus::NoPassword};
  std::pair<std::array<std::uint8_t, 8>, bool> id{{}, oldSha1};
  std::copy(salt.begin(), salt.end(), id.first.begin());
  auto found = rar3_.find(id);
  if (found == rar3_.end()) {
    // The flag is part of the id, so one salt used with both SHA-1 variants takes two of the eight
    // places.
    std::vector<std::uint8_t> saltId{3, oldSha1};
    saltId.insert(saltId.end(), salt.begin(), salt.end());
    if (!MayDerive(std::move(saltId))) return {KeyStatus::TooManySalts};
    std::u16string units = Utf8ToUtf16(utf8_);
    crypto::Rar3Key key = crypto::DeriveRar3Key(units, salt, oldSha1);
    crypto::Wipe(units);
    found = rar3_.emplace(id, key).first;
    crypto::Wipe(key);
  }
  // Later insertions do not move a std::map's elements, so the pointer holds until Forget() clears
  // the map.
  return {KeyStatus::Ok, &found->second};
}

FoundKey<crypto::Rar5Keys> Keyring::Rar5(
    std::span<const std::uint8_t, 16> salt, unsigned kdfCount,
    const std::optional<std::array<std::uint8_t, 12>>& checkValue) {
  if (!HasPassword()) return {KeyStatus::NoPassword};
  // DeriveRar5Keys would clamp a larger count and give keys for another one.
  if (kdfCount > crypto::kMaxRar5KdfCount) return {KeyStatus::Damaged};
  std::pair<std::array<std::uint8_t, 16>, unsigned> id{{}, kdfCount};
  std::copy(salt.begin(), salt.end(), id.first.begin());
  auto found = rar5_.find(id);
  if (found == rar5_.end()) {
    // A wrong answer costs one derivation, however many salts the archive holds.
    if (refuted_) return {KeyStatus::WrongPassword};
    std::vector<std::uint8_t> saltId{5, static_cast<std::uint8_t>(kdfCount)};
    saltId.insert(saltId.end(), salt.begin(), salt.end());
    if (!MayDerive(std::move(saltId))) return {KeyStatus::TooManySalts};
    crypto::Rar5Keys keys = crypto::DeriveRar5Keys(utf8_, salt, kdfCount);
    found = rar5_.emplace(id, keys).first;
    crypto::Wipe(keys);
  }
  const crypto::Rar5Keys& keys = found->second;
  // Cached keys are checked too, as the value may differ between calls. Without an intact value,
  // Ok does not vouch for the password.
  if (checkValue && crypto::CheckValueIntact(*checkValue)) {
    if (!std::equal(keys.check.begin(), keys.check.end(), checkValue->begin())) {
      // Right for another salt, this one has another password; else the password is wrong.
      if (!confirmed_) refuted_ = true;
      return {KeyStatus::WrongPassword};
    }
    confirmed_ = true;
  }
  return {KeyStatus::Ok, &keys};
}

}  // namespace unrar
