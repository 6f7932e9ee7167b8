/*
 * Rebuilds one channel's bytes by subtracting each symbol from a weighted prediction, then scores
 * small weight changes to adapt the next predictions.
 */
#include "decode/rar20/AudioPredictor.h"

#include <algorithm>
#include <cstdlib>

namespace unrar::rar4 {

std::uint8_t AudioPredictor::Decode(std::uint32_t symbol, std::int32_t& channelDelta) {
  auto& [d1, d2, d3, d4] = deltas_;
  ++count_;
  d4 = d3;
  d3 = d2;
  // Must come before d1 is overwritten: d2 is the change between the last two deltas, and d3 and
  // d4 are its earlier values.
  d2 = lastDelta_ - d1;
  d1 = lastDelta_;

  const std::int32_t sum = 8 * lastByte_ + weights_[0] * d1 + weights_[1] * d2 + weights_[2] * d3 +
                           weights_[3] * d4 + weights_[4] * channelDelta;
  const std::uint32_t prediction = static_cast<std::uint32_t>(sum >> 3) & 0xFF;
  // Wraps modulo 256: prediction 100 and symbol 250 give 106.
  const auto byte = static_cast<std::uint8_t>(prediction - symbol);

  const std::int32_t error = static_cast<std::int8_t>(symbol) * 8;
  errors_[0] += static_cast<std::uint32_t>(std::abs(error));
  const std::array<std::int32_t, 5> terms{d1, d2, d3, d4, channelDelta};
  for (std::size_t i = 0; i < terms.size(); ++i) {
    // Scores the error as if weight i had been one lower, and below it one higher. Slot 0 stands
    // for no change, hence the index arithmetic when the weight is picked.
    errors_[2 * i + 1] += static_cast<std::uint32_t>(std::abs(error - terms[i]));
    errors_[2 * i + 2] += static_cast<std::uint32_t>(std::abs(error + terms[i]));
  }

  lastDelta_ = channelDelta = static_cast<std::int8_t>(byte - lastByte_);
  lastByte_ = byte;

  if (count_ % 32 == 0) {
    // The weight whose change would have cut the error most moves one step, within -16..16.
    const auto smallest = static_cast<std::size_t>(
        std::min_element(errors_.begin(), errors_.end()) - errors_.begin());
    errors_.fill(0);
    if (smallest != 0) {
      std::int32_t& weight = weights_[(smallest - 1) / 2];
      if (smallest % 2 == 1) {
        if (weight >= -16) --weight;
      } else if (weight < 16) {
        ++weight;
      }
    }
  }
  return byte;
}

}  // namespace unrar::rar4
