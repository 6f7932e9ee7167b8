#include "crypto/EntryDecryption.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "crypto/Wipe.h"

namespace unrar {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
// Reading ahead pays for its thread from this much data on.
constexpr std::size_t kAheadFrom = 1024 * 1024;

EntryKey Failed(KeyStatus status) {
  EntryKey key;
  key.status = status;
  return key;
}

}  // namespace

EntryKey::~EntryKey() {
  crypto::Wipe(key);
  crypto::Wipe(iv);
}

EntryKey FindEntryKey(Keyring& keyring, const Entry& entry) {
  EntryKey found;
  const EntryCipher& cipher = *entry.cipher;
  if (entry.format == ArchiveFormat::Rar4) {
    const auto key = keyring.Rar3(std::span<const std::uint8_t, 8>(cipher.salt), cipher.oldSha1);
    if (key.status != KeyStatus::Ok) return Failed(key.status);
    found.key.assign(key.key->key.begin(), key.key->key.end());
    found.iv = key.key->iv;
    return found;
  }
  const auto keys = keyring.Rar5(std::span<const std::uint8_t, 16>(cipher.salt), cipher.kdfCount,
                                 cipher.checkValue);
  if (keys.status != KeyStatus::Ok) return Failed(keys.status);
  found.key.assign(keys.key->key.begin(), keys.key->key.end());
  found.iv = cipher.iv;
  if (cipher.tweakedChecksums) found.checksumKey = &keys.key->hashKey;
  return found;
}

DecryptingSource::DecryptingSource(PackedSource& encrypted, const EntryKey& key,
                                   std::optional<std::uint64_t> plainLimit)
    : encrypted_(encrypted),
      cipher_(crypto::AesCbc::Direction::Decrypt, key.key, key.iv),
      remaining_(plainLimit) {}

std::ptrdiff_t DecryptingSource::ReadDecrypted(std::uint8_t* buffer, std::size_t size) {
  for (;;) {
    if (outNext_ < outEnd_) {
      const std::size_t n = std::min(size, outEnd_ - outNext_);
      std::memcpy(buffer, out_.data() + outNext_, n);
      outNext_ += n;
      return static_cast<std::ptrdiff_t>(n);
    }
    if (cipher_.pending() == 0 && size >= 16) {
      // The common case: read whole blocks into the caller's buffer and decrypt them there.
      const std::ptrdiff_t n = encrypted_.Read(buffer, size & ~std::size_t{15});
      if (n <= 0) return n;
      const std::size_t plain = cipher_.Update(buffer, static_cast<std::size_t>(n), buffer);
      if (plain > 0) return static_cast<std::ptrdiff_t>(plain);
      continue;
    }
    // A part of a split file ended inside a block: go on through our own buffers.
    in_.resize(kChunk);
    out_.resize(kChunk + 16);
    const std::ptrdiff_t n = encrypted_.Read(in_.data(), in_.size());
    if (n <= 0) return n;
    outNext_ = 0;
    outEnd_ = cipher_.Update(in_.data(), static_cast<std::size_t>(n), out_.data());
  }
}

std::ptrdiff_t DecryptingSource::Read(std::uint8_t* buffer, std::size_t size) {
  if (size == 0) return 0;
  if (!remaining_) return ReadDecrypted(buffer, size);
  if (*remaining_ == 0) {
    // Read the filler to the end of the data, so that the entry ends where its data does.
    std::uint8_t filler[256];
    for (;;) {
      const std::ptrdiff_t n = ReadDecrypted(filler, sizeof filler);
      if (n <= 0) return n;
    }
  }
  const std::ptrdiff_t n =
      ReadDecrypted(buffer, static_cast<std::size_t>(std::min<std::uint64_t>(size, *remaining_)));
  if (n > 0) *remaining_ -= static_cast<std::uint64_t>(n);
  return n;
}

PackedSource::Piece DecryptingSource::ReadPiece(std::uint8_t* buffer, std::size_t size) {
  if (!ahead_) {
    const std::size_t runSize = size & ~std::size_t{15};
    if (!remaining_ || *remaining_ < kAheadFrom || runSize < kAheadFrom || cipher_.pending() != 0 ||
        noThread_) {
      return {buffer, Read(buffer, size)};
    }
    try {
      ahead_ = std::make_unique<crypto::BackgroundDecryption>(encrypted_, cipher_, runSize);
    } catch (const std::system_error&) {
      // No thread to spare: decrypt on this one, as smaller files do.
      noThread_ = true;
      return {buffer, Read(buffer, size)};
    }
  }
  for (;;) {
    const auto [run, n] = ahead_->Next();
    if (n <= 0) return {run, n};
    if (*remaining_ == 0) continue;  // the filler behind the data
    const auto plain = std::min(static_cast<std::uint64_t>(n), *remaining_);
    *remaining_ -= plain;
    return {run, static_cast<std::ptrdiff_t>(plain)};
  }
}

}  // namespace unrar
