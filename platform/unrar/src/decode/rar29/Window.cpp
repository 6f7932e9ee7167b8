/*
 * Allocates and enlarges the ring that holds the match history. Both methods round the size up to
 * a power of two, which the position mask depends on.
 */
#include "decode/rar29/Window.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace unrar::rar4 {

bool Window::Reset(std::uint64_t size) {
  const std::uint64_t wanted = std::bit_ceil(size);
  position_ = 0;
  if (wanted == size_) return true;
  memory_ = PageMemory();
  // After a failed allocation the size stays 0, so a later Reset cannot take the early exit above.
  size_ = 0;
  PageMemory fresh(wanted);
  if (fresh.Data() == nullptr) return false;
  memory_ = std::move(fresh);
  size_ = wanted;
  mask_ = wanted - 1;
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
    // Going from 256 KB to 512 KB at position 300 KB copies 212 KB up to the old ring's end, then
    // 44 KB from its start to offset 256 KB.
    const std::uint64_t piece = std::min({back, size_ - from, wanted - to});
    std::memcpy(grown.Data() + to, memory_.Data() + from, piece);
    back -= piece;
  }
  memory_ = std::move(grown);
  size_ = wanted;
  mask_ = wanted - 1;
  return true;
}

}  // namespace unrar::rar4
