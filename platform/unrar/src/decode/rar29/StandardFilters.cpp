/*
 * Undoes the byte transforms that packing applied to a block, working on the decoded bytes alone.
 * UndoE8 rewrites the block in place. The other three read `in` front to back, one channel after
 * another, and scatter the results over `out` at every channel's stride, so the two spans must not
 * overlap. No state outlives a call: predictors start from zero for each channel.
 */
#include "decode/rar29/StandardFilters.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace unrar::rar4 {

void UndoE8(std::span<std::uint8_t> block, std::uint64_t filePosition, bool withE9,
            std::uint64_t positionModulus) {
  // A stored address counts only from -current up to this size. With current 0x101, a stored
  // 0x1101 becomes 0x1000, and -0x10 becomes 0xFFFFF0; values outside the range stay as they are.
  constexpr std::int64_t kAddressSpace = 0x1000000;
  const std::size_t n = block.size();
  const std::uint64_t positionMask = positionModulus - 1;
  for (std::size_t i = 0; i + 5 <= n;) {
    if (!withE9) {
      // Most bytes are no call: the library's search skips them many at a time.
      const void* call = std::memchr(&block[i], 0xE8, n - 4 - i);
      if (call == nullptr) break;
      i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(call) - block.data());
    } else if ((block[i] & 0xFE) != 0xE8) {
      ++i;
      continue;
    }
    std::uint32_t raw;
    std::memcpy(&raw, &block[i + 1], 4);
    const std::int64_t address = static_cast<std::int32_t>(raw);
    const auto current = static_cast<std::int64_t>((filePosition + i + 1) & positionMask);
    std::uint32_t stored = raw;
    if (address < 0) {
      if (current >= -address) stored = static_cast<std::uint32_t>(address + kAddressSpace);
    } else if (address < kAddressSpace) {
      stored = static_cast<std::uint32_t>(address - current);
    }
    std::memcpy(&block[i + 1], &stored, 4);
    // The operand is stepped over, so an E8 byte inside it is not taken for another opcode.
    i += 5;
  }
}

void UndoDelta(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
               std::uint32_t channels) {
  // `k` runs on across channels: with 2 channels and 5 bytes, in[0..2] fill out[0], out[2], out[4]
  // and in[3..4] fill out[1], out[3].
  std::size_t k = 0;
  for (std::uint32_t channel = 0; channel < channels; ++channel) {
    std::uint8_t previous = 0;
    for (std::size_t j = channel; j < out.size(); j += channels) {
      previous = static_cast<std::uint8_t>(previous - in[k++]);
      out[j] = previous;
    }
  }
}

void UndoRgb(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::uint32_t width,
             std::uint32_t redPosition) {
  const std::size_t n = out.size();
  std::size_t k = 0;
  for (std::size_t channel = 0; channel < 3; ++channel) {
    int predicted = 0;
    for (std::size_t j = channel; j < n; j += 3) {
      if (j >= width) {
        // The byte above lies `width` - 3 back, not `width`: for a width of 12 these are out[j -
        // 12] and out[j - 9].
        const int upperLeft = out[j - width];
        const int upper = out[j - width + 3];
        const int d1 = std::abs(upper - upperLeft);
        const int d2 = std::abs(predicted - upperLeft);
        const int d3 = std::abs(upper - upperLeft + predicted - upperLeft);
        // Picks the neighbour nearest to left + upper - upperLeft, with ties going to left, then
        // upper. Left 10, upper 20 and upperLeft 12 give distances 8, 2 and 6, so upper is taken.
        if (d1 > d2 || d1 > d3) predicted = d2 <= d3 ? upper : upperLeft;
      }
      predicted = static_cast<std::uint8_t>(predicted - in[k++]);
      out[j] = static_cast<std::uint8_t>(predicted);
    }
  }
  // Runs only after all three channels are rebuilt, since the prediction above works on the
  // differences to the middle byte, not on final colours.
  for (std::size_t i = redPosition; i + 2 < n; i += 3) {
    out[i] = static_cast<std::uint8_t>(out[i] + out[i + 1]);
    out[i + 2] = static_cast<std::uint8_t>(out[i + 2] + out[i + 1]);
  }
}

namespace {

// The adaptive linear predictor of one audio channel.
struct AudioPredictor {
  // Weights in eighths, each kept within -17 to 16 by Adapt().
  int k1 = 0, k2 = 0, k3 = 0;
  int d1 = 0, d2 = 0, d3 = 0;
  int lastDelta = 0;
  int lastByte = 0;
  std::array<unsigned, 7> errors{};
  unsigned count = 0;

  std::uint8_t Next(std::uint8_t input) {
    const int delta = static_cast<std::int8_t>(input);
    // The order matters: d3 takes the old d2, and d2 needs the old d1.
    d3 = d2;
    d2 = lastDelta - d1;
    d1 = lastDelta;
    const int predicted = ((8 * lastByte + k1 * d1 + k2 * d2 + k3 * d3) >> 3) & 0xFF;
    const int value = (predicted - delta) & 0xFF;
    const int e = 8 * delta;
    // Each sum shows how large the error would have been with one weight a step lower (odd index)
    // or higher (even index). The error is scaled by 8 because a step moves the prediction by an
    // eighth of d1, d2 or d3.
    errors[0] += std::abs(e);
    errors[1] += std::abs(e - d1);
    errors[2] += std::abs(e + d1);
    errors[3] += std::abs(e - d2);
    errors[4] += std::abs(e + d2);
    errors[5] += std::abs(e - d3);
    errors[6] += std::abs(e + d3);
    // The cast wraps the step to a signed byte: from 250 to 2 counts as +8, not -248.
    lastDelta = static_cast<std::int8_t>(value - lastByte);
    lastByte = value;
    if (count % 32 == 0) Adapt();
    ++count;
    return static_cast<std::uint8_t>(value);
  }

  void Adapt() {
    std::size_t best = 0;
    for (std::size_t i = 1; i < errors.size(); ++i) {
      // The strict comparison lets index 0 win ties, which leaves the weights alone, as happens
      // after the first byte, when all sums are equal.
      if (errors[i] < errors[best]) best = i;
    }
    errors.fill(0);
    switch (best) {
      case 1:
        if (k1 >= -16) --k1;
        break;
      case 2:
        if (k1 < 16) ++k1;
        break;
      case 3:
        if (k2 >= -16) --k2;
        break;
      case 4:
        if (k2 < 16) ++k2;
        break;
      case 5:
        if (k3 >= -16) --k3;
        break;
      case 6:
        if (k3 < 16) ++k3;
        break;
      default:
        break;
    }
  }
};

}  // namespace

void UndoAudio(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
               std::uint32_t channels) {
  std::size_t k = 0;
  for (std::uint32_t channel = 0; channel < channels; ++channel) {
    AudioPredictor predictor;
    for (std::size_t j = channel; j < out.size(); j += channels) out[j] = predictor.Next(in[k++]);
  }
}

}  // namespace unrar::rar4
