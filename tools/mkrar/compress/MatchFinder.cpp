#include "MatchFinder.h"

#include <bit>

namespace mkrar::compress {

namespace {
constexpr unsigned kHashBits = 17;
}

MatchFinder::MatchFinder(std::uint32_t maxDistance, unsigned maxChain)
    : maxDistance_(maxDistance),
      maxChain_(maxChain),
      windowMask_(std::bit_ceil(maxDistance + 1) - 1),
      head_(std::size_t{1} << kHashBits, -1),
      chain_(std::size_t{windowMask_} + 1, -1),
      pair_(std::size_t{1} << 16, -1) {}

unsigned MatchFinder::Hash(std::size_t pos) const {
  const std::uint32_t bytes =
      std::uint32_t{At(pos)} << 16 | std::uint32_t{At(pos + 1)} << 8 | At(pos + 2);
  return (bytes * 2654435761u) >> (32 - kHashBits);
}

unsigned MatchFinder::LengthAt(std::size_t pos, std::uint32_t distance, unsigned maxLength) const {
  if (distance == 0 || distance > pos) return 0;
  const std::size_t limit = std::min<std::size_t>(maxLength, data_.size() - pos);
  const char* here = data_.data() + pos;
  const char* there = here - distance;
  std::size_t length = 0;
  while (length < limit && here[length] == there[length]) ++length;
  return static_cast<unsigned>(length);
}

Match MatchFinder::Longest(std::size_t pos, unsigned maxLength) const {
  Match best;
  if (pos + 3 <= data_.size()) {
    std::int64_t candidate = head_[Hash(pos)];
    for (unsigned tries = 0; candidate >= 0 && tries < maxChain_; ++tries) {
      const auto distance = static_cast<std::uint64_t>(static_cast<std::int64_t>(pos) - candidate);
      if (distance > maxDistance_) break;
      // Only a candidate that also matches the byte after the best length so far can win.
      const std::size_t next = pos + best.length;
      if (best.length > 0 && (next >= data_.size() || data_[next] != data_[next - distance])) {
        candidate = chain_[static_cast<std::size_t>(candidate) & windowMask_];
        continue;
      }
      const unsigned length = LengthAt(pos, static_cast<std::uint32_t>(distance), maxLength);
      if (length > best.length) {
        best = {length, static_cast<std::uint32_t>(distance)};
        if (length >= maxLength) break;
      }
      candidate = chain_[static_cast<std::size_t>(candidate) & windowMask_];
    }
  }
  if (best.length < 3 && pos + 2 <= data_.size()) {
    const std::int64_t last = pair_[std::size_t{At(pos)} << 8 | At(pos + 1)];
    if (last >= 0) {
      const auto distance = static_cast<std::uint32_t>(static_cast<std::int64_t>(pos) - last);
      const unsigned length = distance <= maxDistance_ ? LengthAt(pos, distance, maxLength) : 0;
      if (length > best.length) best = {length, distance};
    }
  }
  return best;
}

void MatchFinder::Insert(std::size_t pos) {
  if (pos + 2 <= data_.size())
    pair_[std::size_t{At(pos)} << 8 | At(pos + 1)] = static_cast<std::int64_t>(pos);
  if (pos + 3 > data_.size()) return;
  const unsigned hash = Hash(pos);
  chain_[pos & windowMask_] = head_[hash];
  head_[hash] = static_cast<std::int64_t>(pos);
}

}  // namespace mkrar::compress
