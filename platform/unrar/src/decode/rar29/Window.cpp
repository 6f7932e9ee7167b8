#include "decode/rar29/Window.h"

#include <algorithm>
#include <bit>
#include <new>

namespace unrar::rar4 {

bool Window::Reset(std::uint32_t size) {
  const std::uint32_t wanted = std::bit_ceil(size);
  if (wanted != size_) {
    buffer_.reset();
    size_ = 0;
    buffer_.reset(new (std::nothrow) std::uint8_t[wanted]);
    if (!buffer_) return false;
    size_ = wanted;
  }
  mask_ = wanted - 1;
  position_ = 0;
  unwrittenCleared_ = false;
  return true;
}

bool Window::Grow(std::uint32_t size) {
  const std::uint32_t wanted = std::bit_ceil(size);
  if (wanted <= size_) return true;
  // Zeroed, so that the bytes no history fills are defined.
  std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[wanted]());
  if (!grown) return false;
  for (std::uint64_t back = std::min<std::uint64_t>(position_, size_); back != 0; --back) {
    grown[(position_ - back) & (wanted - 1)] = buffer_[(position_ - back) & mask_];
  }
  buffer_.swap(grown);
  size_ = wanted;
  mask_ = wanted - 1;
  unwrittenCleared_ = true;
  return true;
}

void Window::ClearUnwritten() {
  // Before the buffer has been filled once, the bytes from the position on were never written.
  if (position_ < size_) std::memset(&buffer_[position_], 0, size_ - position_);
  unwrittenCleared_ = true;
}

}  // namespace unrar::rar4
