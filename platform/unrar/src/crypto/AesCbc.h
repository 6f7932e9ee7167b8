// AES in CBC mode without a padding scheme (RAR pads with filler of its own), on Nettle.
#pragma once

#include <nettle/aes.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace unrar::crypto {

class AesCbc {
 public:
  enum class Direction { Encrypt, Decrypt };
  // `key` is 16 bytes (AES-128, RAR 4) or 32 bytes (AES-256, RAR 5); `iv` is 16 bytes.
  // Throws std::invalid_argument for other sizes, LibnettleMissing without Nettle.
  AesCbc(Direction direction, std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv);
  // Wipes the key schedule and the state.
  ~AesCbc();
  AesCbc(const AesCbc&) = delete;
  AesCbc& operator=(const AesCbc&) = delete;

  // One continuous stream: takes `size` bytes and writes every whole 16-byte block it then
  // has to `out`, which must hold size + 15 bytes; a partial block waits for the next call.
  // Returns the number of bytes written. `in` and `out` may be the same buffer when the stream
  // has been fed whole blocks only.
  std::size_t Update(const std::uint8_t* in, std::size_t size, std::uint8_t* out);
  // Bytes fed but not yet output (0 to 15).
  std::size_t pending() const { return pending_; }

  // A slice of the stream on its own, for decrypting slices on several threads at once: the
  // `size` bytes (whole blocks) at `data`, in place, after the ciphertext block `iv` (the
  // stream's IV for the first slice). The stream's own state stays as it is: the stream is
  // not used again once it has been cut into slices. Decrypting only; safe from any thread.
  void DecryptSlice(std::array<std::uint8_t, 16> iv, std::uint8_t* data, std::size_t size) const;
  // Where the stream stands: the IV of the next block.
  const std::array<std::uint8_t, 16>& iv() const { return iv_; }

 private:
  void Blocks(const std::uint8_t* in, std::size_t size, std::uint8_t* out);
  void Cbc(std::uint8_t* iv, const std::uint8_t* in, std::size_t size, std::uint8_t* out) const;

  Direction direction_;
  bool wide_;  // AES-256
  union {
    aes128_ctx aes128;
    aes256_ctx aes256;
  } schedule_;
  std::array<std::uint8_t, 16> iv_{};
  std::array<std::uint8_t, 16> partial_{};
  std::size_t pending_ = 0;
};

}  // namespace unrar::crypto
