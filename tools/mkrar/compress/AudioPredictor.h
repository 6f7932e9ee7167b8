// RAR 2.0's multimedia mode: each byte is sent as the error of an adaptive linear predictor
// per channel. The encoder runs the decoder's predictor, so both stay in step.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace mkrar::compress {

class AudioPredictor {
 public:
  // Bytes go to the channels in turn, as the decoder's channel number does.
  explicit AudioPredictor(unsigned channels) : channels_(channels) {}

  unsigned Channel() const { return current_; }
  // The symbol (0–255) that makes the decoder produce `byte` on the current channel; moves on
  // to the next channel.
  unsigned Encode(std::uint8_t byte);

 private:
  struct State {
    std::array<int, 5> weights{};
    std::array<int, 4> deltas{};
    int lastDelta = 0;
    std::array<unsigned, 11> errors{};
    unsigned count = 0;
    int lastByte = 0;
  };
  std::array<State, 4> states_{};
  int channelDelta_ = 0;
  unsigned channels_;
  unsigned current_ = 0;
};

}  // namespace mkrar::compress
