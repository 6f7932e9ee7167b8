// Builds MSB-first bit streams for the decoder tests.
#pragma once

#include <cstdint>
#include <vector>

namespace rar4_test {

class BitWriter {
 public:
  // Only the low `count` bits are written, highest first: Put(5, 4) into an empty writer makes the
  // byte 0x50.
  void Put(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
  }
  // The skipped bits stay zero: after 10 bits, the count becomes 16.
  void AlignToByte() { used_ = bytes_.size() * 8; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::size_t BitCount() const { return used_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t used_ = 0;
};

}  // namespace rar4_test
