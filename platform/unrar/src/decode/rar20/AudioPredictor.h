// One channel of RAR 2.0's multimedia mode: each byte is coded as its error against a linear
// prediction from the channel's last deltas and the delta of the byte before it (of whichever
// channel), and the prediction's weights adapt every 32 bytes towards the smallest error.
#pragma once

#include <array>
#include <cstdint>

namespace unrar::rar4 {

class AudioPredictor {
 public:
  // Turns the decoded symbol (0-255) back into the byte. `channelDelta` is shared by all
  // channels: it is read here and set to this byte's delta.
  std::uint8_t Decode(std::uint32_t symbol, std::int32_t& channelDelta);

 private:
  std::array<std::int32_t, 5> weights_{};
  std::array<std::int32_t, 4> deltas_{};
  std::int32_t lastDelta_ = 0;
  std::array<std::uint32_t, 11> errors_{};
  std::uint32_t count_ = 0;
  std::int32_t lastByte_ = 0;
};

}  // namespace unrar::rar4
