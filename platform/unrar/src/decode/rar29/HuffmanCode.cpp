/*
 * Turns code lengths into sorted symbols, per-length code ranges and a direct table in Build,
 * which must succeed before DecodeLong can search those ranges for codes the direct table misses.
 */
#include "decode/rar29/HuffmanCode.h"

namespace unrar::rar4 {

bool HuffmanCode::Build(std::span<const std::uint8_t> lengths) {
  std::array<std::uint16_t, kMaxLength + 1> count{};
  for (const std::uint8_t length : lengths) ++count[length];
  count[0] = 0;

  symbols_.assign(lengths.size(), 0);
  std::uint32_t code = 0;  // next code, left-aligned to kMaxLength bits
  std::uint16_t index = 0;
  for (int length = 1; length <= kMaxLength; ++length) {
    firstCode_[length] = code;
    firstIndex_[length] = index;
    code += static_cast<std::uint32_t>(count[length]) << (kMaxLength - length);
    // A full code ends exactly at 0x8000: lengths 1, 2, 2 add 0x4000, 0x2000 and 0x2000. Going
    // beyond that means there are more codes than bit patterns.
    if (code > (1u << kMaxLength)) return false;
    limit_[length] = code;
    index = static_cast<std::uint16_t>(index + count[length]);
  }

  std::array<std::uint16_t, kMaxLength + 1> next = firstIndex_;
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    if (lengths[symbol] != 0)
      symbols_[next[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
  }

  quick_.fill(QuickEntry{});
  for (int length = 1; length <= kQuickBits; ++length) {
    // A 3-bit code fills 128 slots, one for each value of the 7 bits behind it.
    const int span = 1 << (kQuickBits - length);
    std::uint32_t slot = firstCode_[length] >> (kMaxLength - kQuickBits);
    for (int i = 0; i < count[length]; ++i) {
      const QuickEntry entry{symbols_[firstIndex_[length] + i], static_cast<std::uint8_t>(length)};
      for (int k = 0; k < span; ++k) quick_[slot++] = entry;
    }
  }
  return true;
}

HuffmanCode::QuickEntry HuffmanCode::DecodeLong(std::uint32_t window) const {
  for (int length = kQuickBits + 1; length <= kMaxLength; ++length) {
    // A miss in the direct table puts window at or above limit_[10], so the first limit above it
    // gives the length and the subtraction cannot wrap.
    if (window < limit_[length]) {
      return {
          symbols_[firstIndex_[length] + ((window - firstCode_[length]) >> (kMaxLength - length))],
          static_cast<std::uint8_t>(length)};
    }
  }
  return {};
}

}  // namespace unrar::rar4
