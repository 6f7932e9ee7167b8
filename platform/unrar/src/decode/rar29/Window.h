// The LZ history: a flat byte buffer whose size is a power of two, addressed by a 64-bit count
// of all bytes ever written and a mask. Matches are copied in place; the buffer keeps the
// unfiltered bytes, as later matches refer to them.
//
// A fresh buffer comes zero-filled, a page at a time as it is touched. A buffer kept from an
// earlier stream is not cleared: no match reads what this stream has not written, since one
// that reaches back before the stream's first byte (damaged data) reads zeros there.
#pragma once

#include <cstdint>
#include <cstring>

#include "decode/rar29/PageMemory.h"

namespace unrar::rar4 {

class Window {
 public:
  // Starts an empty window of at least `size` bytes (rounded up to a power of two).
  // Returns false if the memory cannot be had.
  bool Reset(std::uint64_t size);
  // Grows the window to at least `size` bytes, keeping its history.
  bool Grow(std::uint64_t size);

  std::uint64_t Size() const { return size_; }
  std::uint64_t Position() const { return position_; }
  const std::uint8_t* At(std::uint64_t position) const { return &memory_.Data()[position & mask_]; }

  void Put(std::uint8_t byte) { memory_.Data()[position_++ & mask_] = byte; }

  // Copies `length` bytes from `distance` back (distance >= 1); the ranges may overlap.
  inline void CopyMatch(std::uint64_t distance, std::uint32_t length);

 private:
  friend class WindowCursor;

  PageMemory memory_;
  std::uint64_t size_ = 0;
  std::size_t mask_ = 0;
  std::uint64_t position_ = 0;
};

// The window's buffer and position copied into a decoder's inner loop, where they can stay in
// registers (the window's own members are reloaded after every byte stored through them, as a
// byte store may alias them). The position goes back to the window when the cursor ends; the
// window must not be used while a cursor on it lives.
class WindowCursor {
 public:
  explicit WindowCursor(Window& window)
      : window_(window),
        data_(window.memory_.Data()),
        mask_(window.mask_),
        position_(window.position_) {}
  ~WindowCursor() { window_.position_ = position_; }
  WindowCursor(const WindowCursor&) = delete;
  WindowCursor& operator=(const WindowCursor&) = delete;

  std::uint64_t Position() const { return position_; }
  void Put(std::uint8_t byte) { data_[position_++ & mask_] = byte; }

  // Copies `length` bytes from `distance` back (distance >= 1); the ranges may overlap. Only
  // the match's own bytes are written: the bytes after it are the oldest history, which a
  // match reaching back the whole window still reads.
  [[gnu::always_inline]] void CopyMatch(std::uint64_t distance, std::uint32_t length) {
    if (distance > position_) [[unlikely]] {
      for (; length != 0; --length, ++position_) {
        data_[position_ & mask_] = distance > position_ ? 0 : data_[(position_ - distance) & mask_];
      }
      return;
    }
    const std::size_t to = position_ & mask_;
    const std::size_t from = (position_ - distance) & mask_;
    position_ += length;
    if (from + length > mask_ + 1 || to + length > mask_ + 1) [[unlikely]] {
      for (std::size_t i = 0; i < length; ++i) data_[(to + i) & mask_] = data_[(from + i) & mask_];
      return;
    }
    std::uint8_t* out = data_ + to;
    const std::uint8_t* in = data_ + from;
    // A source ahead of the output (the oldest history; or, for a distance beyond the window,
    // damaged data) is read before this copy reaches it.
    if (from > to) {
      std::memmove(out, in, length);
      return;
    }
    const std::size_t gap = to - from;
    if (gap >= 16 && length >= 16) {
      // Each 16-byte step reads only bytes written before it; the last step ends exactly at
      // the match's end, rewriting some bytes with the values they already have.
      for (std::uint32_t done = 0; done + 16 <= length; done += 16) {
        std::memcpy(out + done, in + done, 16);
      }
      std::memcpy(out + length - 16, in + length - 16, 16);
      return;
    }
    if (gap >= 8 && length >= 8) {
      for (std::uint32_t done = 0; done + 8 <= length; done += 8)
        std::memcpy(out + done, in + done, 8);
      std::memcpy(out + length - 8, in + length - 8, 8);
      return;
    }
    if (gap == 1) {
      std::memset(out, *in, length);
      return;
    }
    for (; length != 0; --length) *out++ = *in++;
  }

 private:
  Window& window_;
  std::uint8_t* data_;
  std::size_t mask_;
  std::uint64_t position_;
};

inline void Window::CopyMatch(std::uint64_t distance, std::uint32_t length) {
  WindowCursor(*this).CopyMatch(distance, length);
}

}  // namespace unrar::rar4
