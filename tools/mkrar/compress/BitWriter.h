// An MSB-first bit stream, as RAR 2.0, 2.9 and 5 read their packed data.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace mkrar::compress {

class BitWriter {
 public:
  // Appends the low `count` bits of `value` (count ≤ 32), most significant first.
  void Put(std::uint32_t value, unsigned count) {
    if (count == 0) return;
    pending_ = pending_ << count | (value & (0xFFFFFFFFu >> (32 - count)));
    pendingBits_ += count;
    while (pendingBits_ >= 8) {
      pendingBits_ -= 8;
      bytes_.push_back(static_cast<char>(pending_ >> pendingBits_));
    }
  }
  // Pads with zero bits up to the next byte boundary.
  void AlignToByte() {
    if (pendingBits_ != 0) Put(0, 8 - pendingBits_);
  }
  // The number of bits written so far.
  std::uint64_t BitCount() const { return bytes_.size() * std::uint64_t{8} + pendingBits_; }
  // The bytes written so far, the last one padded with zero bits; the writer starts afresh.
  std::string Take() {
    AlignToByte();
    pending_ = 0;
    return std::exchange(bytes_, {});
  }

 private:
  std::string bytes_;
  std::uint64_t pending_ = 0;  // the low pendingBits_ bits are not yet in bytes_
  unsigned pendingBits_ = 0;
};

}  // namespace mkrar::compress
