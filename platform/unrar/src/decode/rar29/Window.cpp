#include "decode/rar29/Window.h"

#include <algorithm>
#include <bit>
#include <new>

namespace unrar::rar4 {

bool Window::Reset(std::uint32_t size) {
  const std::size_t wanted = std::bit_ceil(size);
  try {
    if (buffer_.size() != wanted) {
      buffer_.clear();
      buffer_.shrink_to_fit();
      buffer_.resize(wanted);
    } else {
      std::memset(buffer_.data(), 0, buffer_.size());
    }
  } catch (const std::bad_alloc&) {
    buffer_.clear();
    return false;
  }
  mask_ = wanted - 1;
  position_ = 0;
  return true;
}

bool Window::Grow(std::uint32_t size) {
  const std::size_t wanted = std::bit_ceil(size);
  if (wanted <= buffer_.size()) return true;
  try {
    std::vector<std::uint8_t> grown(wanted);
    for (std::uint64_t back = std::min<std::uint64_t>(position_, buffer_.size()); back != 0;
         --back) {
      grown[(position_ - back) & (wanted - 1)] = buffer_[(position_ - back) & mask_];
    }
    buffer_.swap(grown);
  } catch (const std::bad_alloc&) {
    return false;
  }
  mask_ = wanted - 1;
  return true;
}

}  // namespace unrar::rar4
