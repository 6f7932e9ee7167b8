#include "decode/rar29/BitReader.h"

#include <cstring>

namespace unrar::rar4 {

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
}

BitReader::BitReader(PackedSource& source) : source_(source), buffer_(kBufferSize) {}

void BitReader::FillBuffer() {
  const std::size_t rest = end_ - next_;
  std::memmove(buffer_.data(), buffer_.data() + next_, rest);
  next_ = 0;
  end_ = rest;
  while (!endOfData_ && end_ < 8) {
    const std::ptrdiff_t got = source_.Read(buffer_.data() + end_, buffer_.size() - end_);
    if (got <= 0) {
      endOfData_ = true;
      readFailed_ = got < 0;
    } else {
      end_ += static_cast<std::size_t>(got);
    }
  }
}

void BitReader::Refill() {
  if (end_ - next_ < 8) FillBuffer();
  if (end_ - next_ >= 8) {
    // Whole bytes that fit are taken; the bits of a partly taken byte land where that byte
    // will be loaded again, so loading it twice changes nothing.
    std::uint64_t word;
    std::memcpy(&word, buffer_.data() + next_, sizeof word);
    bits_ |= __builtin_bswap64(word) >> available_;
    next_ += static_cast<std::size_t>((63 - available_) >> 3);
    available_ |= 56;
    return;
  }
  while (available_ <= 56) {
    std::uint64_t byte = 0;
    if (next_ < end_) {
      byte = buffer_[next_++];
    } else {
      ++padding_;
    }
    bits_ |= byte << (56 - available_);
    available_ += 8;
  }
}

}  // namespace unrar::rar4
