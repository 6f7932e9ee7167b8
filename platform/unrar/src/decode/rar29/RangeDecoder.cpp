/*
 * Primes the range decoder: full range, first four stream bytes as code.
 */
#include "decode/rar29/RangeDecoder.h"

namespace unrar::rar4 {

void RangeDecoder::Init(BitReader& bits) {
  bits_ = &bits;
  low_ = 0;
  range_ = 0xFFFFFFFF;
  code_ = 0;
  for (int i = 0; i < 4; ++i) code_ = (code_ << 8) | bits.Read(8);
}

}  // namespace unrar::rar4
