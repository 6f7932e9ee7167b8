// The password of an archive handle and the keys derived from it. A derivation costs tens of
// milliseconds, and archives reuse one salt for all their headers and files, so each key is
// derived once per salt (and count) and kept until the password changes. Nothing is kept in
// the clear beyond the handle's life: the password and keys are wiped when they go.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "crypto/Rar3Key.h"
#include "crypto/Rar5Key.h"

namespace unrar {

class Keyring {
 public:
  Keyring() = default;
  ~Keyring();
  Keyring(const Keyring&) = delete;
  Keyring& operator=(const Keyring&) = delete;

  // `password` is in the locale's multibyte character set; an empty one means none.
  void SetPassword(std::string_view password);
  bool HasPassword() const { return !utf8_.empty(); }

  // The keys for `salt`, or null when no password is set. They stay valid until the password
  // changes.
  const crypto::Rar3Key* Rar3(std::span<const std::uint8_t, 8> salt, bool oldSha1);
  const crypto::Rar5Keys* Rar5(std::span<const std::uint8_t, 16> salt, unsigned kdfCount);

 private:
  void Forget();

  std::string utf8_;
  std::map<std::pair<std::array<std::uint8_t, 8>, bool>, crypto::Rar3Key> rar3_;
  std::map<std::pair<std::array<std::uint8_t, 16>, unsigned>, crypto::Rar5Keys> rar5_;
};

}  // namespace unrar
