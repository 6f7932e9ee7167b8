#include "crypto/AesCbc.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "crypto/Libcrypto.h"
#include "crypto/ParallelCbc.h"

namespace unrar::crypto {

AesCbc::AesCbc(Direction direction, std::span<const std::uint8_t> key,
               std::span<const std::uint8_t> iv)
    : decrypt_(direction == Direction::Decrypt), key_(key.begin(), key.end()) {
  EVP_CIPHER_CTX* context = Libcrypto().EVP_CIPHER_CTX_new();
  if (context == nullptr) throw std::bad_alloc();
  context_ = context;
  const EVP_CIPHER* cipher =
      key.size() == 32 ? Libcrypto().EVP_aes_256_cbc() : Libcrypto().EVP_aes_128_cbc();
  if (iv.size() != 16 || (key.size() != 16 && key.size() != 32) ||
      Libcrypto().EVP_CipherInit_ex(context, cipher, nullptr, key.data(), iv.data(),
                                    direction == Direction::Encrypt ? 1 : 0) != 1) {
    throw std::bad_alloc();
  }
  Libcrypto().EVP_CIPHER_CTX_set_padding(context, 0);
}

AesCbc::~AesCbc() {
  Libcrypto().EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(context_));
  explicit_bzero(key_.data(), key_.size());
}

std::size_t AesCbc::Update(const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
  if (!decrypt_ || in != out || pending_ != 0 || size < kParallelCbcFrom) {
    return UpdateSerial(in, size, out);
  }
  auto* context = static_cast<EVP_CIPHER_CTX*>(context_);
  const std::size_t whole = size & ~std::size_t{15};
  std::array<std::uint8_t, 16> iv{};
  std::array<std::uint8_t, 16> next{};
  std::copy_n(in + whole - 16, 16, next.begin());
  if (Libcrypto().EVP_CIPHER_CTX_get_updated_iv(context, iv.data(), iv.size()) != 1)
    throw std::bad_alloc();
  DecryptCbcInPlace(key_, iv, out, whole);
  // The stream goes on from the last ciphertext block of the run.
  if (Libcrypto().EVP_CipherInit_ex(context, nullptr, nullptr, nullptr, next.data(), -1) != 1) {
    throw std::bad_alloc();
  }
  return whole + UpdateSerial(in + whole, size - whole, out + whole);
}

std::size_t AesCbc::UpdateSerial(const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
  std::size_t written = 0;
  // EVP takes int lengths: feed large buffers in slices.
  constexpr std::size_t kSlice = 1 << 30;
  while (size > 0) {
    const std::size_t slice = size < kSlice ? size : kSlice;
    int n = 0;
    if (Libcrypto().EVP_CipherUpdate(static_cast<EVP_CIPHER_CTX*>(context_), out + written, &n, in,
                                     static_cast<int>(slice)) != 1) {
      throw std::bad_alloc();
    }
    written += static_cast<std::size_t>(n);
    pending_ = (pending_ + slice) % 16;
    in += slice;
    size -= slice;
  }
  return written;
}

}  // namespace unrar::crypto
