// The keys of RAR 5 encryption (AES-256) from a password, a 16-byte salt and the stored
// log2 iteration count, by PBKDF2-HMAC-SHA256; and the password check value.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace unrar::crypto {

// RAR 5 writers use 15; more than 24 is refused as a damaged record (it would take minutes).
constexpr unsigned kMaxRar5KdfCount = 24;

struct Rar5Keys {
  std::array<std::uint8_t, 32> key{};      // AES-256 key of data and headers
  std::array<std::uint8_t, 32> hashKey{};  // HMAC key of the tweaked checksums
  std::array<std::uint8_t, 8> check{};     // the folded password check value
};

// `password` is UTF-8, of which the characters within the first kMaxPasswordUnits UTF-16
// units count (a character that would end past them counts no more, as a lone half of a
// surrogate pair has no UTF-8); `kdfCount` at most kMaxRar5KdfCount. Costs tens of
// milliseconds at count 15: callers cache the result per salt and count. The chains run on
// threads of their own where they can start, else one after another here.
Rar5Keys DeriveRar5Keys(std::string_view password, std::span<const std::uint8_t, 16> salt,
                        unsigned kdfCount);

// A stored 12-byte check value is 8 bytes and the first 4 bytes of their SHA-256: false when
// the record is damaged (and then says nothing about the password).
bool CheckValueIntact(std::span<const std::uint8_t, 12> stored);
// The 12 bytes a writer stores for `check`.
std::array<std::uint8_t, 12> CheckValueRecord(const std::array<std::uint8_t, 8>& check);

}  // namespace unrar::crypto
