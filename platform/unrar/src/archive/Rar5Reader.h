// Block reader of the RAR 5.0 container: the archive encryption header, main header, file
// and service headers with their extra records, and the end header, each checked against
// its CRC32. After an archive encryption header every header, the main one included, is
// decrypted with the keyring's key for that header's salt; the password check value is
// compared before anything is decrypted.
#pragma once

#include <array>
#include <optional>

#include "archive/Block.h"
#include "crypto/Keyring.h"

namespace unrar {

class Rar5Reader final : public FormatReader {
 public:
  explicit Rar5Reader(Keyring& keyring) : keyring_(keyring) {}
  ReadStatus ReadMain(VolumeFile& file, MainHeader& main) override;
  ReadStatus ReadBlock(VolumeFile& file, Block& block) override;

 private:
  struct HeaderCipher {
    std::array<std::uint8_t, 16> salt{};
    unsigned kdfCount = 0;
    std::optional<std::array<std::uint8_t, 12>> checkValue;
  };

  Keyring& keyring_;
  std::optional<HeaderCipher> headerCipher_;  // the headers are encrypted
};

}  // namespace unrar
