// An encrypted entry's packed data as plain packed data: the key from the handle's keyring,
// then AES-CBC over the whole of the entry's data (a split file's parts form one stream).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "archive/Entry.h"
#include "crypto/AesCbc.h"
#include "crypto/BackgroundDecryption.h"
#include "crypto/Keyring.h"
#include "decode/Streams.h"

namespace unrar {

struct EntryKey {
  // Wipes the copy of the key.
  ~EntryKey();
  KeyStatus status = KeyStatus::Ok;
  std::vector<std::uint8_t> key;  // 16 bytes (RAR 4) or 32 (RAR 5)
  std::array<std::uint8_t, 16> iv{};
  // Keyed checksums (RAR 5): the keyring's hash key, valid until the password changes.
  const std::array<std::uint8_t, 32>* checksumKey = nullptr;
};

// The key of `entry`, whose `cipher` is set. A RAR 5 entry with a check value is known to
// have the wrong password here, before any data is read.
EntryKey FindEntryKey(Keyring& keyring, const Entry& entry);

class DecryptingSource final : public PackedSource {
 public:
  // `plainLimit`, when set, is how much of the plain data counts (stored entries): the filler
  // behind it is read and dropped, so that the data ends where the entry does.
  DecryptingSource(PackedSource& encrypted, const EntryKey& key,
                   std::optional<std::uint64_t> plainLimit);

  // The whole blocks decrypted so far; a trailing partial block (damage) is dropped.
  std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size) override;
  // The same; long stored data is read ahead into buffers of this source's own, and each run
  // decrypts on another core while the caller takes the run before.
  Piece ReadPiece(std::uint8_t* buffer, std::size_t size) override;

 private:
  std::ptrdiff_t ReadDecrypted(std::uint8_t* buffer, std::size_t size);

  PackedSource& encrypted_;
  crypto::AesCbc cipher_;
  std::optional<std::uint64_t> remaining_;
  // Decrypted bytes waiting, when a read did not fill whole blocks into the caller's buffer.
  std::vector<std::uint8_t> in_;
  std::vector<std::uint8_t> out_;
  std::size_t outNext_ = 0;
  std::size_t outEnd_ = 0;
  std::unique_ptr<crypto::BackgroundDecryption> ahead_;
  bool noThread_ = false;
};

}  // namespace unrar
