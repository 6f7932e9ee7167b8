// The LZ history: a flat byte buffer whose size is a power of two, addressed by a 64-bit count
// of all bytes ever written and a mask. Matches are copied in place; the buffer keeps the
// unfiltered bytes, as later matches refer to them.
//
// A fresh buffer comes zero-filled, a page at a time as it is touched. A buffer kept from an
// earlier stream is not cleared: only a match that reaches back before the stream's first byte
// (damaged data) reads bytes this stream has not written, and those are cleared to zero when it
// does.
#pragma once

#include <cstdint>
#include <cstring>

#include "decode/rar29/PageMemory.h"

namespace unrar::rar4 {

class Window {
 public:
  // Starts an empty window of at least `size` bytes (rounded up to a power of two).
  // Returns false if the memory cannot be had.
  bool Reset(std::uint32_t size);
  // Grows the window to at least `size` bytes, keeping its history.
  bool Grow(std::uint32_t size);

  std::uint32_t Size() const { return size_; }
  std::uint64_t Position() const { return position_; }
  const std::uint8_t* At(std::uint64_t position) const { return &memory_.Data()[position & mask_]; }

  void Put(std::uint8_t byte) { memory_.Data()[position_++ & mask_] = byte; }

  // Copies `length` bytes from `distance` back (distance >= 1); the ranges may overlap.
  void CopyMatch(std::uint32_t distance, std::uint32_t length) {
    if (distance > position_ && !unwrittenCleared_) [[unlikely]]
      ClearUnwritten();
    const std::size_t to = position_ & mask_;
    const std::size_t from = (position_ - distance) & mask_;
    position_ += length;
    std::uint8_t* data = memory_.Data();
    if (from + length <= size_ && to + length <= size_) {
      std::uint8_t* out = data + to;
      const std::uint8_t* in = data + from;
      if (distance >= 8) {
        // Each 8-byte step reads only bytes written before it.
        for (; length >= 8; length -= 8, in += 8, out += 8) std::memcpy(out, in, 8);
      } else if (distance == 1) {
        std::memset(out, *in, length);
        return;
      }
      for (; length != 0; --length) *out++ = *in++;
      return;
    }
    for (std::size_t i = 0; i < length; ++i) data[(to + i) & mask_] = data[(from + i) & mask_];
  }

 private:
  void ClearUnwritten();

  PageMemory memory_;
  std::uint32_t size_ = 0;
  std::size_t mask_ = 0;
  std::uint64_t position_ = 0;
  bool unwrittenCleared_ = false;  // every byte of the buffer holds a defined value
};

}  // namespace unrar::rar4
