// An MSB-first bit stream, as both RAR 2.0 and RAR 2.9 read their packed data.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace mkrar::compress {

class BitWriter {
 public:
  // Appends the low `count` bits of `value` (count ≤ 32), most significant first.
  void Put(std::uint32_t value, unsigned count) {
    for (unsigned i = count; i-- > 0;) {
      if (used_ == 0) bytes_.push_back('\0');
      if ((value >> i) & 1) bytes_.back() = static_cast<char>(bytes_.back() | (0x80 >> used_));
      used_ = (used_ + 1) % 8;
    }
  }
  // Pads with zero bits up to the next byte boundary.
  void AlignToByte() { used_ = 0; }
  // The bytes written so far; the writer starts afresh.
  std::string Take() {
    used_ = 0;
    return std::exchange(bytes_, {});
  }

 private:
  std::string bytes_;
  unsigned used_ = 0;  // bits used in the last byte; 0 when it is full or there is none
};

}  // namespace mkrar::compress
