// MSB-first bit reader over a PackedSource. It pulls the packed stream in large buffered
// reads (so a stream split over volumes reads as one) and refills 64 bits at a time. Past the
// end of the data it yields zero bits, because a Huffman lookup may peek further than the last
// code needs; consuming such bits marks the stream as overrun.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "decode/Streams.h"

namespace unrar::rar4 {

class BitReader {
 public:
  explicit BitReader(PackedSource& source);

  // Returns the next `count` bits (count <= 32) without consuming them.
  std::uint32_t Peek(int count) {
    if (available_ < count) Refill();
    return static_cast<std::uint32_t>((bits_ >> 1) >> (63 - count));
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
  // Drops the bits left in the current byte.
  void AlignToByte() { Skip(available_ & 7); }

  // True when at least `count` (<= 32) bits of the packed data are left unconsumed.
  bool HasDataBits(int count) {
    Peek(count);
    return available_ - static_cast<std::int64_t>(padding_) * 8 >= count;
  }

  // True once bits beyond the end of the packed data were consumed: the stream is truncated.
  bool Overrun() const { return available_ < static_cast<std::int64_t>(padding_) * 8; }
  bool ReadFailed() const { return readFailed_; }

 private:
  friend class BitCursor;
  void Refill();
  void FillBuffer();

  PackedSource& source_;
  std::vector<std::uint8_t> buffer_;
  std::size_t next_ = 0;  // first unread byte of buffer_
  std::size_t end_ = 0;   // end of the valid bytes of buffer_
  bool endOfData_ = false;
  bool readFailed_ = false;
  std::uint64_t bits_ = 0;      // unconsumed bits, left-aligned
  std::int64_t available_ = 0;  // how many bits of bits_ are valid
  std::uint64_t padding_ = 0;   // zero bytes appended after the end of the data
};

// The reader's unconsumed bits copied into a decoder's inner loop, where they can stay in
// registers (the reader's own members are reloaded after every byte the loop stores, as a
// byte store may alias them). Refills go through the reader; the bits go back to it when the
// cursor ends. The reader must not be used while a cursor on it lives.
class BitCursor {
 public:
  explicit BitCursor(BitReader& reader)
      : reader_(reader), bits_(reader.bits_), available_(reader.available_) {}
  ~BitCursor() { Store(); }
  BitCursor(const BitCursor&) = delete;
  BitCursor& operator=(const BitCursor&) = delete;

  std::uint32_t Peek(int count) {
    if (available_ < count) Refill();
    return static_cast<std::uint32_t>((bits_ >> 1) >> (63 - count));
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
  bool Overrun() const { return available_ < static_cast<std::int64_t>(reader_.padding_) * 8; }

 private:
  void Store() {
    reader_.bits_ = bits_;
    reader_.available_ = available_;
  }
  void Refill() {
    Store();
    reader_.Refill();
    bits_ = reader_.bits_;
    available_ = reader_.available_;
  }

  BitReader& reader_;
  std::uint64_t bits_;
  std::int64_t available_;
};

}  // namespace unrar::rar4
