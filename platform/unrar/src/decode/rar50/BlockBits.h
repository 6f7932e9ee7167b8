// MSB-first bit reader over one block's data (BlockReader::Data()), with the next bits held
// in a 64-bit word that is refilled eight bytes at a time. Reads never run past the buffer:
// the decoder checks the position against the block's end after each symbol (and each step
// of the table read), and none of those reads more than the buffer's padding holds.
#pragma once

#include <cstdint>
#include <cstring>

namespace unrar::rar5 {

class BlockBits {
 public:
  BlockBits(const std::uint8_t* data, std::uint64_t end) : data_(data), next_(data), end_(end) {}

  // The next `count` bits (1-32) without consuming them.
  std::uint32_t Peek(int count) {
    if (available_ < count) Refill();
    return static_cast<std::uint32_t>(bits_ >> (64 - count));
  }
  void Skip(int count) {
    bits_ <<= count;
    available_ -= count;
  }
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

  std::uint64_t Position() const {
    return static_cast<std::uint64_t>(next_ - data_) * 8 - static_cast<std::uint64_t>(available_);
  }
  std::uint64_t End() const { return end_; }
  bool AtEnd() const { return Position() >= end_; }
  bool Overrun() const { return Position() > end_; }

 private:
  // Tops the word up to at least 56 bits. Whole bytes that fit are taken; the bits of a
  // partly taken byte land where that byte will be loaded again, so loading it twice changes
  // nothing.
  void Refill() {
    std::uint64_t word;
    std::memcpy(&word, next_, sizeof word);
    bits_ |= __builtin_bswap64(word) >> available_;
    next_ += (63 - available_) >> 3;
    available_ |= 56;
  }

  const std::uint8_t* data_;
  const std::uint8_t* next_;  // the first byte not yet (wholly) in bits_
  std::uint64_t end_;
  std::uint64_t bits_ = 0;  // the next bits, left-aligned
  int available_ = 0;       // how many of them are valid
};

}  // namespace unrar::rar5
