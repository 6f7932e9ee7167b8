// The key and IV of RAR 3.x/4.x encryption (AES-128), from a password and an 8-byte salt:
// 2^18 rounds of one running SHA-1 over the UTF-16LE password, the salt and a counter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace unrar::crypto {

// Both formats count a password to its first 127 UTF-16 units and ignore the rest.
constexpr std::size_t kMaxPasswordUnits = 127;

struct Rar3Key {
  std::array<std::uint8_t, 16> key{};
  std::array<std::uint8_t, 16> iv{};
};

// `password` is UTF-16; at most its first 127 units count. With `oldSha1`, passwords of more
// than 28 units reproduce the archiver's old SHA-1 that overwrote its input as it hashed
// (archives that give no encryption version, or one below 36). Costs tens of milliseconds:
// callers cache the result per salt.
Rar3Key DeriveRar3Key(std::u16string_view password, std::span<const std::uint8_t, 8> salt,
                      bool oldSha1);

}  // namespace unrar::crypto
