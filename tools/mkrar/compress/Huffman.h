// Length-limited Huffman codes, assigned canonically (shortest codes numerically smallest,
// ties by symbol order), as RAR 2.0 and 2.9 rebuild them from the code lengths they transmit.
#pragma once

#include <cstdint>
#include <vector>

#include "BitWriter.h"

namespace mkrar::compress {

// Optimal code lengths of at most `maxLength` bits for the given symbol frequencies
// (package-merge). Symbols of frequency 0 get length 0. Every code gets at least two used
// symbols (the lowest unused ones are added with frequency 1), so the lengths always make a
// complete prefix code. Deterministic for equal input.
std::vector<std::uint8_t> LimitedCodeLengths(std::vector<std::uint64_t> frequencies,
                                             unsigned maxLength);

class HuffmanCode {
 public:
  HuffmanCode() = default;
  explicit HuffmanCode(std::vector<std::uint8_t> lengths);

  const std::vector<std::uint8_t>& Lengths() const { return lengths_; }
  // Writes the code of `symbol`, which must have a nonzero length.
  void Write(BitWriter& out, unsigned symbol) const { out.Put(codes_[symbol], lengths_[symbol]); }

 private:
  std::vector<std::uint8_t> lengths_;
  std::vector<std::uint32_t> codes_;
};

}  // namespace mkrar::compress
