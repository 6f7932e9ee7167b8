// The password of an archive handle and the keys derived from it. A derivation costs tens of
// milliseconds (RAR 5 archives may ask for far more), and archives reuse one salt for all
// their headers and files, so each key is derived once per salt (and count) and kept until
// the password changes. What one handle may cost is bounded: a password that has failed a
// check value and passed none derives no further keys, and a handle derives keys for at most
// kMaxSalts different salts, whatever passwords it is given. Nothing is kept in the clear
// beyond the handle's life: the password and keys are wiped when they go.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crypto/Rar3Key.h"
#include "crypto/Rar5Key.h"

namespace unrar {

enum class KeyStatus {
  Ok,
  NoPassword,
  WrongPassword,  // a check value says so
  TooManySalts,   // the handle has derived keys for kMaxSalts salts already
  Damaged,        // a count beyond crypto::kMaxRar5KdfCount
};

// The ERAR code of a key that could not be had.
int KeyFailureCode(KeyStatus status);

template <class Key>
struct FoundKey {
  KeyStatus status = KeyStatus::Ok;
  const Key* key = nullptr;  // when Ok; valid until the password changes
};

class Keyring {
 public:
  // Writers use one salt per archive (one more each time files are added); more than this
  // many is an archive made to cost time.
  static constexpr std::size_t kMaxSalts = 8;

  Keyring() = default;
  ~Keyring();
  Keyring(const Keyring&) = delete;
  Keyring& operator=(const Keyring&) = delete;

  // `password` is in the locale's multibyte character set; an empty one means none.
  void SetPassword(std::string_view password);
  bool HasPassword() const { return !utf8_.empty(); }

  FoundKey<crypto::Rar3Key> Rar3(std::span<const std::uint8_t, 8> salt, bool oldSha1);
  // With the stored check value, when there is one and it is intact, a wrong password is
  // known here, before anything is decrypted; a damaged one is ignored.
  FoundKey<crypto::Rar5Keys> Rar5(std::span<const std::uint8_t, 16> salt, unsigned kdfCount,
                                  const std::optional<std::array<std::uint8_t, 12>>& checkValue);

  // Called when something decrypted with the password proved right (a header that matches
  // its checksum): a later failure under it is damage, not a wrong password.
  void Confirm() { confirmed_ = true; }
  bool Confirmed() const { return confirmed_; }

  // Key derivations run so far on this handle, all passwords together.
  std::size_t derivations() const { return derivations_; }

 private:
  void Forget();
  // Whether a key for the salt `id` may be derived now; if so, counts the derivation, and the
  // salt when it is new.
  bool MayDerive(std::vector<std::uint8_t> id);

  std::string utf8_;
  bool confirmed_ = false;
  bool refuted_ = false;  // failed a check value and passed none
  std::map<std::pair<std::array<std::uint8_t, 8>, bool>, crypto::Rar3Key> rar3_;
  std::map<std::pair<std::array<std::uint8_t, 16>, unsigned>, crypto::Rar5Keys> rar5_;
  std::set<std::vector<std::uint8_t>> saltsDerived_;
  std::size_t derivations_ = 0;
};

}  // namespace unrar
