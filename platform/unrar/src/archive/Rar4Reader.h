// Block reader of the RAR 1.5-4.x container: main header, file headers, CMT sub-blocks, the
// embedded old-style comments and the end block, each checked against its header CRC. With
// encrypted headers every block after the main header is decrypted with the keyring's key
// for the salt in front of it.
#pragma once

#include "archive/Block.h"
#include "crypto/Keyring.h"

namespace unrar {

class Rar4Reader final : public FormatReader {
 public:
  explicit Rar4Reader(Keyring& keyring) : keyring_(keyring) {}
  ReadStatus ReadMain(VolumeFile& file, MainHeader& main) override;
  ReadStatus ReadBlock(VolumeFile& file, Block& block) override;

 private:
  ReadStatus ReadClearBlock(std::vector<std::uint8_t>& raw, VolumeFile& file, Block& block);

  Keyring& keyring_;
  bool encryptedHeaders_ = false;
  bool oldSha1_ = true;  // the main header gives no encryption version, or one below 36
};

}  // namespace unrar
