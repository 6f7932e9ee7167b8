// Canonical Huffman code of RAR 2.9 (code lengths 0-15, shorter codes numerically smaller,
// ties broken by symbol order). Decoding looks the next bits up in a direct table for short
// codes and falls back to a per-length limit search for the long ones.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "decode/rar29/BitReader.h"

namespace unrar::rar4 {

class HuffmanCode {
 public:
  static constexpr int kMaxLength = 15;

  // Builds the code from one length per symbol. Returns false when the lengths over-subscribe
  // the code space (a corrupt table). An incomplete code is accepted; its unused bit patterns
  // decode as errors.
  bool Build(std::span<const std::uint8_t> lengths);

  // Decodes the next symbol from a BitReader or a BitCursor, or returns -1 on a bit pattern
  // that no symbol has.
  template <typename Bits>
  int Decode(Bits& bits) const {
    const std::uint32_t window = bits.Peek(kMaxLength);
    const QuickEntry quick = quick_[window >> (kMaxLength - kQuickBits)];
    if (quick.length != 0) {
      bits.Skip(quick.length);
      return quick.symbol;
    }
    const QuickEntry entry = DecodeLong(window);
    if (entry.length == 0) return -1;
    bits.Skip(entry.length);
    return entry.symbol;
  }

 private:
  static constexpr int kQuickBits = 10;
  struct QuickEntry {
    std::uint16_t symbol = 0;
    std::uint8_t length = 0;  // 0: the code is longer than kQuickBits, or unused
  };

  // The symbol of a code longer than kQuickBits at the start of `window` (length 0: none).
  QuickEntry DecodeLong(std::uint32_t window) const;

  std::array<QuickEntry, 1 << kQuickBits> quick_{};
  // For each length: one past the last code of that length, left-aligned to kMaxLength bits,
  // and the index in symbols_ of its first code.
  std::array<std::uint32_t, kMaxLength + 1> limit_{};
  std::array<std::uint32_t, kMaxLength + 1> firstCode_{};
  std::array<std::uint16_t, kMaxLength + 1> firstIndex_{};
  std::vector<std::uint16_t> symbols_;  // sorted by (length, symbol)
};

}  // namespace unrar::rar4
