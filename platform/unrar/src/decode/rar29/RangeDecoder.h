// The carry-less range decoder of PPMd var.H as RAR uses it, taking its bytes from the
// block's bit stream.
#pragma once

#include <cstdint>

#include "decode/rar29/BitReader.h"

namespace unrar::rar4 {

// A state of a PPMd context as a coder sees it.
struct SymbolFrequency {
  std::uint8_t symbol;
  std::uint8_t frequency;
};

class RangeDecoder {
 public:
  // Starts decoding at the bit reader's position, which must be byte-aligned.
  void Init(BitReader& bits);

  // Scales the range to `total` and returns the count that the next symbol covers. When the
  // range cannot be split that finely (only damaged data gets there) it returns `total`,
  // which no symbol covers, and leaves the range as it was.
  std::uint32_t Threshold(std::uint32_t total) {
    if (range_ < total) return total;
    range_ /= total;
    return (code_ - low_) / range_;
  }
  void Decode(std::uint32_t start, std::uint32_t size) {
    low_ += start * range_;
    range_ *= size;
    Normalize();
  }
  // Decodes one binary decision whose zero has probability `zero` / 2^14.
  int DecodeBit(std::uint32_t zero) {
    if (Threshold(1u << 14) < zero) {
      Decode(0, zero);
      return 0;
    }
    Decode(zero, (1u << 14) - zero);
    return 1;
  }

  // The model's choices (PpmdModel::CodeSymbol), made by the data: the state whose share of
  // `total` the next count falls in, or `count` for the escape after them.
  template <class At>
  int Choose(std::uint32_t total, std::uint32_t count, At at) {
    const std::uint32_t target = Threshold(total);
    std::uint32_t hi = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t frequency = at(i).frequency;
      hi += frequency;
      if (hi > target) {
        Decode(hi - frequency, frequency);
        return static_cast<int>(i);
      }
    }
    if (target >= total) return -1;
    Decode(hi, total - hi);
    return static_cast<int>(count);
  }
  int Bit(std::uint32_t zero, std::uint8_t /*symbol*/) { return DecodeBit(zero); }

 private:
  static constexpr std::uint32_t kTop = 1u << 24;
  static constexpr std::uint32_t kBottom = 1u << 15;

  void Normalize() {
    for (;;) {
      if ((low_ ^ (low_ + range_)) >= kTop) {
        if (range_ >= kBottom) return;
        range_ = (0 - low_) & (kBottom - 1);
      }
      code_ = (code_ << 8) | bits_->Read(8);
      range_ <<= 8;
      low_ <<= 8;
    }
  }

  BitReader* bits_ = nullptr;
  std::uint32_t low_ = 0;
  std::uint32_t range_ = 0;
  std::uint32_t code_ = 0;
};

}  // namespace unrar::rar4
