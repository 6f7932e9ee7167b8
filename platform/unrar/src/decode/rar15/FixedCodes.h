// The codes RAR 1.5 never transmits: seven canonical codes for literals, offsets and lengths,
// and four explicit codes for the short-match selector.
#pragma once

#include <array>
#include <cstdint>

#include "decode/rar29/BitReader.h"
#include "decode/rar29/HuffmanCode.h"

namespace unrar::rar4 {

// A prefix code of at most 8 bits given by its bit strings, decoded by one table look-up.
class SelectorCode {
 public:
  // `codes[s]` is symbol s's bit string ("" for a symbol the code lacks).
  explicit SelectorCode(const std::array<const char*, 15>& codes);

  // The next symbol, or -1 on a bit pattern that no symbol has.
  int Decode(BitReader& bits) const {
    const Entry entry = table_[bits.Peek(8)];
    if (entry.length == 0) return -1;
    bits.Skip(entry.length);
    return entry.symbol;
  }

 private:
  struct Entry {
    std::uint8_t symbol = 0;
    std::uint8_t length = 0;
  };
  std::array<Entry, 256> table_{};
};

struct FixedCodes {
  HuffmanCode lengths1, lengths2;    // L1, L2: raw match lengths
  std::array<HuffmanCode, 5> bytes;  // H0-H4: literals, offsets, flag bytes
  // Index 2 * (selector average high) + (bug-fix flag off).
  std::array<SelectorCode, 4> selectors;
};

// Built once, shared by every decoder.
const FixedCodes& Rar15Codes();

}  // namespace unrar::rar4
