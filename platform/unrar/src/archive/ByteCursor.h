// Bounds-checked little-endian reading of one header held in memory. Every read past the end
// sets the failed flag and yields zeros, so a parser checks `ok()` once at the end instead of
// after each field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace unrar {

class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }

  std::uint8_t U8() { return static_cast<std::uint8_t>(Fixed(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Fixed(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Fixed(4)); }
  std::uint64_t U64() { return Fixed(8); }

  // RAR 5's variable-length integer: 7 bits a byte, low bits first, at most 10 bytes.
  std::uint64_t Vint() {
    std::uint64_t value = 0;
    for (int i = 0; i < 10; ++i) {
      const std::uint8_t byte = U8();
      if (!ok_) return 0;
      const std::uint64_t bits = byte & 0x7F;
      if (i == 9 && bits > 1) break;  // would overflow 64 bits
      value |= bits << (7 * i);
      if ((byte & 0x80) == 0) return value;
    }
    return Fail();
  }

  std::span<const std::uint8_t> Bytes(std::size_t count) {
    if (!ok_ || count > bytes_.size() - pos_) {
      Fail();
      return {};
    }
    const auto out = bytes_.subspan(pos_, count);
    pos_ += count;
    return out;
  }

  std::string Text(std::size_t count) {
    const auto bytes = Bytes(count);
    return std::string(bytes.begin(), bytes.end());
  }

  void Skip(std::size_t count) { Bytes(count); }

  void Seek(std::size_t position) {
    if (position > bytes_.size())
      Fail();
    else
      pos_ = position;
  }

 private:
  std::uint64_t Fixed(std::size_t width) {
    const auto bytes = Bytes(width);
    std::uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) value = value << 8 | bytes[i];
    return value;
  }
  std::uint64_t Fail() {
    ok_ = false;
    return 0;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace unrar
