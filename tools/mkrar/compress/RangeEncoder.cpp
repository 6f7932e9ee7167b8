#include "RangeEncoder.h"

#include <utility>

namespace mkrar::compress {

void RangeEncoder::ShiftOut() {
  out_.push_back(static_cast<char>(low_ >> 24));
  low_ <<= 8;
  range_ <<= 8;
}

void RangeEncoder::Encode(std::uint32_t start, std::uint32_t size, std::uint32_t total) {
  range_ /= total;
  low_ += start * range_;
  range_ *= size;
  // No carry ever reaches a byte written: where the range straddles a byte boundary while
  // too small, it is cut back to the part below that boundary.
  for (;;) {
    if ((low_ ^ (low_ + range_)) >= kTop) {
      if (range_ >= kBottom) return;
      range_ = (0 - low_) & (kBottom - 1);
    }
    ShiftOut();
  }
}

std::string RangeEncoder::Flush() {
  for (int i = 0; i < 4; ++i) ShiftOut();
  low_ = 0;
  range_ = 0xFFFFFFFF;
  return std::exchange(out_, {});
}

}  // namespace mkrar::compress
