/*
 * Feeds data through Nettle's CBC functions, with the key schedule expanded once by the
 * constructor and the block function picked by key size and direction at each call. Update carries
 * one stream from call to call: iv_ holds the last ciphertext block and partial_ the bytes still
 * short of a whole block. DecryptSlice shares only the key schedule with the stream and leaves
 * both of those alone.
 */
#include "crypto/AesCbc.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "crypto/Libnettle.h"
#include "crypto/Wipe.h"

namespace unrar::crypto {

AesCbc::AesCbc(Direction direction, std::span<const std::uint8_t> key,
               std::span<const std::uint8_t> iv)
    : direction_(direction), wide_(key.size() == 32) {
  if (iv.size() != 16 || (key.size() != 16 && key.size() != 32)) {
    throw std::invalid_argument("AES-CBC takes a 16- or 32-byte key and a 16-byte IV");
  }
  const LibnettleApi& nettle = Libnettle();
  const bool decrypt = direction == Direction::Decrypt;
  if (wide_) {
    (decrypt ? nettle.aes256_set_decrypt_key : nettle.aes256_set_encrypt_key)(&schedule_.aes256,
                                                                              key.data());
  } else {
    (decrypt ? nettle.aes128_set_decrypt_key : nettle.aes128_set_encrypt_key)(&schedule_.aes128,
                                                                              key.data());
  }
  std::copy(iv.begin(), iv.end(), iv_.begin());
  WipeScratch();  // the key expansion's words
}

AesCbc::~AesCbc() {
  Wipe(schedule_);
  Wipe(iv_);
  Wipe(partial_);
}

// Nettle moves `iv` on to the last ciphertext block, which chains one call to the next; `size`
// must be a multiple of 16.
void AesCbc::Cbc(std::uint8_t* iv, const std::uint8_t* in, std::size_t size,
                 std::uint8_t* out) const {
  const LibnettleApi& nettle = Libnettle();
  const bool decrypt = direction_ == Direction::Decrypt;
  if (wide_) {
    const auto block = decrypt ? nettle.aes256_decrypt : nettle.aes256_encrypt;
    (decrypt ? nettle.cbc_decrypt : nettle.cbc_encrypt)(
        &schedule_.aes256, reinterpret_cast<nettle_cipher_func*>(block), 16, iv, size, out, in);
  } else {
    const auto block = decrypt ? nettle.aes128_decrypt : nettle.aes128_encrypt;
    (decrypt ? nettle.cbc_decrypt : nettle.cbc_encrypt)(
        &schedule_.aes128, reinterpret_cast<nettle_cipher_func*>(block), 16, iv, size, out, in);
  }
}

void AesCbc::Blocks(const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
  Cbc(iv_.data(), in, size, out);
}

void AesCbc::DecryptSlice(std::array<std::uint8_t, 16> iv, std::uint8_t* data,
                          std::size_t size) const {
  // `iv` is a by-value copy, so only the copy moves on.
  Cbc(iv.data(), data, size, data);
  WipeVectorRegisters();  // the round keys
}

std::size_t AesCbc::Update(const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
  std::size_t written = 0;
  if (pending_ > 0) {
    const std::size_t take = std::min(size, 16 - pending_);
    std::memcpy(partial_.data() + pending_, in, take);
    pending_ += take;
    in += take;
    size -= take;
    // Still short of a block: going on would reset pending_ and lose the bytes gathered so far.
    if (pending_ < 16) return 0;
    Blocks(partial_.data(), 16, out);
    written = 16;
    pending_ = 0;
  }
  // With 10 bytes pending and 20 new ones, 6 complete the first block and 14 remain: `whole` is 0,
  // 16 bytes are written and 14 stay pending.
  const std::size_t whole = size & ~std::size_t{15};
  if (whole > 0) Blocks(in, whole, out + written);
  WipeVectorRegisters();  // the round keys
  written += whole;
  pending_ = size - whole;
  std::memcpy(partial_.data(), in + whole, pending_);
  return written;
}

}  // namespace unrar::crypto
