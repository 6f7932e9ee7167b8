/*
 * Runs a byte stream of any length through one libcrypto cipher context in CBC mode. The
 * constructor fixes direction, key and IV. Each Update continues the chain where the last one
 * ended, so calls must come in stream order.
 */
#include "crypto/AesCbc.h"

#include <new>

#include "crypto/Libcrypto.h"

namespace unrar::crypto {

AesCbc::AesCbc(Direction direction, std::span<const std::uint8_t> key,
               std::span<const std::uint8_t> iv) {
  EVP_CIPHER_CTX* context = Libcrypto().EVP_CIPHER_CTX_new();
  if (context == nullptr) throw std::bad_alloc();
  context_ = context;
  const EVP_CIPHER* cipher =
      key.size() == 32 ? Libcrypto().EVP_aes_256_cbc() : Libcrypto().EVP_aes_128_cbc();
  // The sizes are tested before the init call because EVP takes bare pointers and reads as many
  // bytes as the cipher needs. A key of neither size has picked AES-128 above and is rejected
  // here.
  if (iv.size() != 16 || (key.size() != 16 && key.size() != 32) ||
      Libcrypto().EVP_CipherInit_ex(context, cipher, nullptr, key.data(), iv.data(),
                                    direction == Direction::Encrypt ? 1 : 0) != 1) {
    throw std::bad_alloc();
  }
  // With padding on, decryption would hold back the last whole block until a final call, and this
  // class makes none.
  Libcrypto().EVP_CIPHER_CTX_set_padding(context, 0);
}

AesCbc::~AesCbc() { Libcrypto().EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(context_)); }

std::size_t AesCbc::Update(const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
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
    // With 10 bytes pending, a slice of 30 makes 40: EVP writes 32 and 8 stay pending.
    pending_ = (pending_ + slice) % 16;
    in += slice;
    size -= slice;
  }
  return written;
}

}  // namespace unrar::crypto
