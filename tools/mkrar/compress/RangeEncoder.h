// The carry-less range encoder of PPMd var.H as RAR uses it: the counterpart of the library's
// RangeDecoder, step for step, so that both keep the same low end and range.
#pragma once

#include <cstdint>
#include <string>

namespace mkrar::compress {

class RangeEncoder {
 public:
  // Codes the share [start, start + size) of `total`.
  void Encode(std::uint32_t start, std::uint32_t size, std::uint32_t total);
  // Writes the bytes the decoder still reads, after which the next bytes are the stream's
  // again, and starts anew; returns everything coded since the last flush.
  std::string Flush();

 private:
  static constexpr std::uint32_t kTop = 1u << 24;
  static constexpr std::uint32_t kBottom = 1u << 15;

  void ShiftOut();

  std::string out_;
  std::uint32_t low_ = 0;
  std::uint32_t range_ = 0xFFFFFFFF;
};

}  // namespace mkrar::compress
