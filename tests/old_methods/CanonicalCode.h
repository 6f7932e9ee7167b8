// The bit strings of a canonical prefix code (shorter codes numerically smaller, ties by
// symbol order), for writing test streams.
#pragma once

#include <cstdint>
#include <vector>

#include "BitWriter.h"

namespace old_methods_test {

class CanonicalCode {
 public:
  explicit CanonicalCode(const std::vector<std::uint8_t>& lengths) : lengths_(lengths) {
    codes_.assign(lengths.size(), 0);
    std::uint32_t code = 0;
    for (int length = 1; length <= 15; ++length) {
      for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        if (lengths[symbol] == length) codes_[symbol] = code++;
      }
      code <<= 1;
    }
  }

  void Put(rar4_test::BitWriter& bits, std::size_t symbol) const {
    bits.Put(codes_.at(symbol), lengths_.at(symbol));
  }

 private:
  std::vector<std::uint8_t> lengths_;
  std::vector<std::uint32_t> codes_;
};

// Lengths given as runs of (count, length) in symbol order.
inline std::vector<std::uint8_t> RunLengths(
    std::initializer_list<std::pair<int, std::uint8_t>> runs) {
  std::vector<std::uint8_t> lengths;
  for (const auto& [count, length] : runs) lengths.insert(lengths.end(), count, length);
  return lengths;
}

}  // namespace old_methods_test
