#include "decode/rar29/Window.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace unrar::rar4 {

bool Window::Reset(std::uint64_t size) {
  const std::uint64_t wanted = std::bit_ceil(size);
  if (wanted == size_) {
    dirtyEnd_ = std::max(dirtyEnd_, std::min(position_, size_));
    position_ = 0;
    unwrittenCleared_ = dirtyEnd_ == 0;
    return true;
  }
  position_ = 0;
  dirtyEnd_ = 0;
  memory_ = PageMemory();
  size_ = 0;
  PageMemory fresh(wanted);
  if (fresh.Data() == nullptr) return false;
  memory_ = std::move(fresh);
  size_ = wanted;
  mask_ = wanted - 1;
  unwrittenCleared_ = true;
  return true;
}

bool Window::Grow(std::uint64_t size) {
  const std::uint64_t wanted = std::bit_ceil(size);
  if (wanted <= size_) return true;
  PageMemory grown(wanted);
  if (grown.Data() == nullptr) return false;
  // The history goes over in the pieces that stay contiguous in both rings.
  for (std::uint64_t back = std::min<std::uint64_t>(position_, size_); back != 0;) {
    const std::uint64_t from = (position_ - back) & mask_;
    const std::uint64_t to = (position_ - back) & (wanted - 1);
    const std::uint64_t piece = std::min({back, size_ - from, wanted - to});
    std::memcpy(grown.Data() + to, memory_.Data() + from, piece);
    back -= piece;
  }
  memory_ = std::move(grown);
  size_ = wanted;
  mask_ = wanted - 1;
  dirtyEnd_ = std::min(position_, wanted);
  // The bytes no history fills are still the fresh memory's zeros.
  unwrittenCleared_ = true;
  return true;
}

void Window::ClearUnwritten() {
  // Before the buffer has been filled once, the bytes from the position on were never written.
  if (position_ < dirtyEnd_) std::memset(&memory_.Data()[position_], 0, dirtyEnd_ - position_);
  dirtyEnd_ = std::min(position_, size_);
  unwrittenCleared_ = true;
}

}  // namespace unrar::rar4
