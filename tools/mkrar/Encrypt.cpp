/*
 * Derives an archive's keys from its password and a random salt, then encrypts file data and
 * headers with AES in CBC mode. The constructor fills the salt and keys of one scheme, RAR 4 or
 * RAR 5, and the other methods read them without changing them. For a RAR 5 file the caller takes
 * one IV from NewIv and passes the same one to EncryptData and Rar5FileRecord, or readers could
 * not decrypt the data.
 */
#include "Encrypt.h"

#include <sys/random.h>

#include "RarWriter.h"
#include "crypto/AesCbc.h"
#include "crypto/ChecksumTweak.h"
#include "crypto/Wipe.h"

namespace mkrar {

namespace {

template <std::size_t N>
std::array<std::uint8_t, N> RandomBytes() {
  // getrandom returns -1 on failure and may return fewer bytes than asked; the signed comparison
  // catches both, so a partly filled salt is never returned.
  std::array<std::uint8_t, N> bytes{};
  if (::getrandom(bytes.data(), N, 0) != static_cast<ssize_t>(N))
    throw WriteError("no random salt");
  return bytes;
}

// UTF-8 to UTF-16 units; the tool takes passwords from its command line, valid UTF-8.
std::u16string Utf16(const std::string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // Each continuation byte then adds six bits.
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < text.size(); ++k) c = c << 6 | (text[i + k] & 0x3F);
    i += length;
    if (c >= 0x10000) {
      // Units above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which gives
      // 0xD83D and 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

void PutVint(ArchiveCipher::Bytes& out, std::uint64_t value) {
  // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
  // The do loop makes zero one byte, not none.
  do {
    const auto low = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    out.push_back(value ? (low | 0x80) : low);
  } while (value);
}

std::string Encrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                    const std::uint8_t* data, std::size_t size) {
  // Rounds up to whole 16-byte blocks, the rest staying zero: 17 bytes become 32, 16 stay 16, and
  // empty input stays empty. The real length must be stored elsewhere.
  std::string out((size + 15) / 16 * 16, '\0');
  std::copy_n(data, size, out.begin());
  auto* bytes = reinterpret_cast<std::uint8_t*>(out.data());
  unrar::crypto::AesCbc(unrar::crypto::AesCbc::Direction::Encrypt, key, iv)
      .Update(bytes, out.size(), bytes);
  return out;
}

}  // namespace

ArchiveCipher::ArchiveCipher(bool rar5, const std::string& password, unsigned kdfCount)
    : rar5_(rar5), kdfCount_(kdfCount) {
  if (rar5_) {
    rar5Salt_ = RandomBytes<16>();
    rar5Keys_ = unrar::crypto::DeriveRar5Keys(password, rar5Salt_, kdfCount_);
  } else {
    rar4Salt_ = RandomBytes<8>();
    // No encryption version in the main header: readers take the old SHA-1's keys.
    rar4Key_ = unrar::crypto::DeriveRar3Key(Utf16(password), rar4Salt_, true);
  }
}

// Wipes the keys of both schemes, whichever was in use.
ArchiveCipher::~ArchiveCipher() {
  unrar::crypto::Wipe(rar4Key_);
  unrar::crypto::Wipe(rar5Keys_);
}

std::array<std::uint8_t, 16> ArchiveCipher::NewIv() const { return RandomBytes<16>(); }

// RAR 4 ignores `iv`, since its IV comes out of the key derivation along with the key.
std::string ArchiveCipher::EncryptData(const std::string& plain,
                                       const std::array<std::uint8_t, 16>& iv) const {
  const auto* data = reinterpret_cast<const std::uint8_t*>(plain.data());
  if (rar5_) return Encrypt(rar5Keys_.key, iv, data, plain.size());
  return Encrypt(rar4Key_.key, rar4Key_.iv, data, plain.size());
}

ArchiveCipher::Bytes ArchiveCipher::Rar5ArchiveRecord() const {
  Bytes fields;
  PutVint(fields, 0);       // AES-256
  PutVint(fields, 0x0001);  // check value present
  // One byte holds the log2 count: 15 stands for 32768 iterations.
  fields.push_back(static_cast<std::uint8_t>(kdfCount_));
  fields.insert(fields.end(), rar5Salt_.begin(), rar5Salt_.end());
  const auto check = unrar::crypto::CheckValueRecord(rar5Keys_.check);
  fields.insert(fields.end(), check.begin(), check.end());
  return fields;
}

ArchiveCipher::Bytes ArchiveCipher::Rar5FileRecord(const std::array<std::uint8_t, 16>& iv) const {
  Bytes record;
  PutVint(record, 0x01);
  PutVint(record, 0);                // AES-256
  // The second flag binds the writer: with it set, the file's CRC32 and BLAKE2sp must be stored
  // through TweakCrc32 and TweakBlake2sp.
  PutVint(record, 0x0001 | 0x0002);  // check value present, checksums tweaked
  record.push_back(static_cast<std::uint8_t>(kdfCount_));
  record.insert(record.end(), rar5Salt_.begin(), rar5Salt_.end());
  record.insert(record.end(), iv.begin(), iv.end());
  const auto check = unrar::crypto::CheckValueRecord(rar5Keys_.check);
  record.insert(record.end(), check.begin(), check.end());
  return record;
}

std::uint32_t ArchiveCipher::TweakCrc32(std::uint32_t crc) const {
  return unrar::crypto::TweakCrc32(rar5Keys_.hashKey, crc);
}

std::array<std::uint8_t, 32> ArchiveCipher::TweakBlake2sp(
    const std::array<std::uint8_t, 32>& digest) const {
  return unrar::crypto::TweakBlake2sp(rar5Keys_.hashKey, digest);
}

// The result's size depends only on the header's size, so callers can encrypt a header just to
// measure it. A 20-byte header pads to 32 and is stored in 48 bytes for RAR 5 (16 of IV) or 40 for
// RAR 4 (8 of salt).
ArchiveCipher::Bytes ArchiveCipher::EncryptHeader(const Bytes& header) const {
  Bytes out;
  std::string sealed;
  if (rar5_) {
    const auto iv = NewIv();
    out.assign(iv.begin(), iv.end());
    sealed = Encrypt(rar5Keys_.key, iv, header.data(), header.size());
  } else {
    out.assign(rar4Salt_.begin(), rar4Salt_.end());
    sealed = Encrypt(rar4Key_.key, rar4Key_.iv, header.data(), header.size());
  }
  out.insert(out.end(), sealed.begin(), sealed.end());
  return out;
}

}  // namespace mkrar
