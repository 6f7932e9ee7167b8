// mkrar's encrypting mode: AES as RAR 3.x/4.x (AES-128, SHA-1 key derivation) and RAR 5
// (AES-256, PBKDF2) write it, for file data and, on request, for every header.
//
// One random salt serves the whole archive, so the key is derived once; RAR 5 files get a
// fresh random IV each, encrypted headers a fresh one per header. Data and headers are padded
// with zero filler to whole AES blocks, as the readers expect.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "crypto/Rar3Key.h"
#include "crypto/Rar5Key.h"

namespace mkrar {

class ArchiveCipher {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // `rar5` chooses the scheme; `password` is UTF-8; `kdfCount` is RAR 5's log2 iteration
  // count. Throws WriteError when no random salt can be had.
  ArchiveCipher(bool rar5, const std::string& password, unsigned kdfCount);
  ~ArchiveCipher();

  // A file's packed data, padded and encrypted as one CBC stream (a split file's parts are
  // slices of it). RAR 5 takes the IV of the file's record.
  std::string EncryptData(const std::string& plain, const std::array<std::uint8_t, 16>& iv) const;
  // A fresh random IV for a RAR 5 file.
  std::array<std::uint8_t, 16> NewIv() const;

  // RAR 4: the 8-byte salt of every file header and encrypted header.
  const std::array<std::uint8_t, 8>& rar4Salt() const { return rar4Salt_; }
  // RAR 5: the file encryption record (type, version, flags with tweaked checksums and the
  // check value, count, salt, `iv`, check value) for the extra area.
  Bytes Rar5FileRecord(const std::array<std::uint8_t, 16>& iv) const;
  // RAR 5: the fields of the archive encryption header (type 4).
  Bytes Rar5ArchiveRecord() const;
  // RAR 5: the stored (keyed) form of a file's checksums.
  std::uint32_t TweakCrc32(std::uint32_t crc) const;
  std::array<std::uint8_t, 32> TweakBlake2sp(const std::array<std::uint8_t, 32>& digest) const;

  // A whole block header as it is stored with encrypted headers: RAR 4 puts the salt in
  // front, RAR 5 a fresh IV.
  Bytes EncryptHeader(const Bytes& header) const;

 private:
  bool rar5_;
  unsigned kdfCount_;
  std::array<std::uint8_t, 8> rar4Salt_{};
  unrar::crypto::Rar3Key rar4Key_;
  std::array<std::uint8_t, 16> rar5Salt_{};
  unrar::crypto::Rar5Keys rar5Keys_;
};

}  // namespace mkrar
