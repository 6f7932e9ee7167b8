// MSB-first bit reader over one block's data (BlockReader::Data()). Reads never run past the
// buffer: the decoder checks the position against the block's end after each symbol, and no
// symbol reads more than the padding holds.
#pragma once

#include <cstdint>
#include <cstring>

namespace unrar::rar5 {

class BlockBits {
 public:
  BlockBits(const std::uint8_t* data, std::uint64_t end) : data_(data), end_(end) {}

  // The next `count` bits (1-32) without consuming them.
  std::uint32_t Peek(int count) const {
    std::uint64_t word;
    std::memcpy(&word, data_ + (position_ >> 3), sizeof word);
    word = __builtin_bswap64(word) << (position_ & 7);
    return static_cast<std::uint32_t>(word >> (64 - count));
  }
  void Skip(int count) { position_ += static_cast<std::uint64_t>(count); }
  std::uint32_t Read(int count) {
    const std::uint32_t value = Peek(count);
    Skip(count);
    return value;
  }
  // Up to 40 bits, for the widest distance fields.
  std::uint64_t ReadWide(int count) {
    if (count <= 32) return count == 0 ? 0 : Read(count);
    const std::uint64_t high = Read(count - 32);
    return (high << 32) | Read(32);
  }

  std::uint64_t Position() const { return position_; }
  std::uint64_t End() const { return end_; }
  bool AtEnd() const { return position_ >= end_; }
  bool Overrun() const { return position_ > end_; }

 private:
  const std::uint8_t* data_;
  std::uint64_t position_ = 0;
  std::uint64_t end_;
};

}  // namespace unrar::rar5
