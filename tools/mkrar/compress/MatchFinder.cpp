/*
 * Keeps the whole stream in memory and looks up earlier places where the bytes at a position
 * already occurred. Append adds bytes, Longest queries a position, and Insert then makes that
 * position findable, so a caller queries before it inserts. Longest walks a chain of same-hash
 * positions from newest to oldest and falls back on the byte-pair table when that yields less than
 * three bytes.
 */
#include "MatchFinder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace mkrar::compress {

namespace {
constexpr unsigned kHashBits = 17;
// A match this long ends the search: longer chains rarely find a better one.
constexpr unsigned kGoodEnough = 128;
}  // namespace

// The chain has a power of two of slots, more than maxDistance, so the slot of a position still in
// reach has not been reused. A maxDistance of 1 << 22 gives 1 << 23 slots; the sum is 64-bit so
// that it cannot wrap.
MatchFinder::MatchFinder(std::uint32_t maxDistance, unsigned maxChain)
    : maxDistance_(maxDistance),
      maxChain_(maxChain),
      windowMask_(static_cast<std::uint32_t>(std::bit_ceil(std::uint64_t{maxDistance} + 1) - 1)),
      chainLimit_(std::size_t{windowMask_} + 1),
      head_(std::size_t{1} << kHashBits, 0),
      pair_(std::size_t{1} << 16, 0) {}

void MatchFinder::Reserve(std::size_t size) {
  data_.reserve(size);
  chain_.reserve(std::min(size, chainLimit_));
}

void MatchFinder::Append(std::string_view data) {
  // Tables hold positions plus one in 32 bits, hence the limit.
  if (data_.size() + data.size() >= UINT32_MAX) throw std::length_error("stream over 4 GiB");
  data_.append(data);
  // While the stream is shorter than the window, position & windowMask_ is the position.
  if (chain_.size() < chainLimit_) chain_.resize(std::min(data_.size(), chainLimit_), 0);
}

unsigned MatchFinder::Hash(std::size_t pos) const {
  const std::uint32_t bytes =
      std::uint32_t{At(pos)} << 16 | std::uint32_t{At(pos + 1)} << 8 | At(pos + 2);
  return (bytes * 2654435761u) >> (32 - kHashBits);
}

unsigned MatchFinder::LengthAt(std::size_t pos, std::uint32_t distance, unsigned maxLength) const {
  // A larger distance would start before the stream. One shorter than the match is fine: the two
  // ranges then overlap.
  if (distance == 0 || distance > pos) return 0;
  const std::size_t limit = std::min<std::size_t>(maxLength, data_.size() - pos);
  const char* here = data_.data() + pos;
  const char* there = here - distance;
  std::size_t length = 0;
  // Eight bytes at a time: the first differing byte is the lowest set byte of the XOR.
  for (; length + 8 <= limit; length += 8) {
    std::uint64_t a, b;
    std::memcpy(&a, here + length, 8);
    std::memcpy(&b, there + length, 8);
    // Relies on little-endian loads: an XOR of 0x50000 has 16 trailing zero bits, so two more
    // bytes match.
    if (a != b) return static_cast<unsigned>(length + std::countr_zero(a ^ b) / 8);
  }
  while (length < limit && here[length] == there[length]) ++length;
  return static_cast<unsigned>(length);
}

Match MatchFinder::Longest(std::size_t pos, unsigned maxLength) const {
  Match best;
  if (pos + 3 <= data_.size()) {
    const unsigned goodEnough = std::min(maxLength, kGoodEnough);
    std::uint32_t candidate = head_[Hash(pos)];  // plus one
    for (unsigned tries = 0; candidate != 0 && tries < maxChain_; ++tries) {
      const std::size_t distance = pos - (candidate - 1);
      // Chains only lead further back, so the rest is out of reach too, and its slots may have
      // been overwritten.
      if (distance > maxDistance_) break;
      // Steps on before the checks below, so that their continue cannot retry the same candidate.
      candidate = chain_[(candidate - 1) & windowMask_];
      // Only a candidate that also matches the byte after the best length so far can win.
      const std::size_t next = pos + best.length;
      if (best.length > 0 && (next >= data_.size() || data_[next] != data_[next - distance]))
        continue;
      const unsigned length = LengthAt(pos, static_cast<std::uint32_t>(distance), maxLength);
      if (length > best.length) {
        best = {length, static_cast<std::uint32_t>(distance)};
        if (length >= goodEnough) break;
      }
    }
  }
  // Also serves the last two bytes of the stream, where there are too few to hash.
  if (best.length < 3 && pos + 2 <= data_.size()) {
    const std::uint32_t last = pair_[std::size_t{At(pos)} << 8 | At(pos + 1)];
    const std::size_t distance = last != 0 ? pos - (last - 1) : 0;
    if (distance != 0 && distance <= maxDistance_) {
      const unsigned length = LengthAt(pos, static_cast<std::uint32_t>(distance), maxLength);
      if (length > best.length) best = {length, static_cast<std::uint32_t>(distance)};
    }
  }
  return best;
}

// Ascending order keeps each chain running from near to far, which the early stop in Longest
// needs. A position with fewer than three bytes after it so far joins no chain, even if more are
// appended later.
void MatchFinder::Insert(std::size_t pos) {
  const auto stored = static_cast<std::uint32_t>(pos + 1);
  if (pos + 2 <= data_.size()) pair_[std::size_t{At(pos)} << 8 | At(pos + 1)] = stored;
  if (pos + 3 > data_.size()) return;
  const unsigned hash = Hash(pos);
  chain_[pos & windowMask_] = head_[hash];
  head_[hash] = stored;
}

}  // namespace mkrar::compress
