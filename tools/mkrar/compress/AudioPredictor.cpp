/*
 * Predicts a byte from its channel's recent values, returns the prediction's error as the symbol,
 * and then updates the channel's history and weights for the next call, so bytes must be passed in
 * stream order.
 */
#include "AudioPredictor.h"

#include <algorithm>
#include <cstdlib>

namespace mkrar::compress {

namespace {
int SignedByte(int value) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(value)); }
}  // namespace

unsigned AudioPredictor::Encode(std::uint8_t byte) {
  State& s = states_[current_];
  auto& d = s.deltas;
  auto& k = s.weights;
  ++s.count;
  d[3] = d[2];
  d[2] = d[1];
  // Needs the old d[0], so the deltas shift from the back.
  d[1] = s.lastDelta - d[0];
  d[0] = s.lastDelta;
  const int sum =
      8 * s.lastByte + k[0] * d[0] + k[1] * d[1] + k[2] * d[2] + k[3] * d[3] + k[4] * channelDelta_;
  const int prediction = (sum >> 3) & 0xFF;
  const unsigned symbol = static_cast<unsigned>(prediction - byte) & 0xFF;

  const int e = SignedByte(static_cast<int>(symbol)) * 8;
  const std::array<int, 5> against{d[0], d[1], d[2], d[3], channelDelta_};
  s.errors[0] += static_cast<unsigned>(std::abs(e));
  for (std::size_t i = 0; i < against.size(); ++i) {
    s.errors[1 + 2 * i] += static_cast<unsigned>(std::abs(e - against[i]));
    s.errors[2 + 2 * i] += static_cast<unsigned>(std::abs(e + against[i]));
  }
  // The difference wraps to a signed byte: 250 to 2 gives 8. The next channel reads channelDelta_
  // too.
  s.lastDelta = channelDelta_ = SignedByte(byte - s.lastByte);
  s.lastByte = byte;

  if (s.count % 32 == 0) {
    const auto smallest = static_cast<std::size_t>(
        std::min_element(s.errors.begin(), s.errors.end()) - s.errors.begin());
    s.errors.fill(0);
    if (smallest > 0) {
      int& weight = k[(smallest - 1) / 2];
      // An odd index means the error followed that input, so its weight drops.
      if (smallest % 2 == 1 && weight >= -16) --weight;
      if (smallest % 2 == 0 && weight < 16) ++weight;
    }
  }
  current_ = (current_ + 1) % channels_;
  return symbol;
}

}  // namespace mkrar::compress
