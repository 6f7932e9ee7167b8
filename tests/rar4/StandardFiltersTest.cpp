#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "decode/rar29/StandardFilters.h"

namespace {

using namespace unrar::rar4;

std::vector<std::uint8_t> Call(std::uint8_t opcode, std::uint32_t operand) {
  std::vector<std::uint8_t> bytes{opcode, 0, 0, 0, 0};
  std::memcpy(&bytes[1], &operand, 4);
  return bytes;
}

std::uint32_t Operand(const std::vector<std::uint8_t>& block, std::size_t at) {
  std::uint32_t value;
  std::memcpy(&value, &block[at], 4);
  return value;
}

TEST(E8Filter, TurnsAbsoluteTargetsBackIntoRelativeOnes) {
  struct Case {
    const char* what;
    std::uint32_t stored;
    std::uint32_t filePosition;
    std::uint32_t expected;  // cur = filePosition + 1 for a call at offset 0
  };
  const Case cases[] = {
      {"positive below 2^24", 0x1000, 0x100, 0x1000 - 0x101},
      {"at 2^24 stays", 0x1000000, 0, 0x1000000},
      {"negative reachable", 0xFFFFFF00, 0x200, 0xFFFFFF00 + 0x1000000},
      {"negative out of reach stays", 0xFFFFFF00, 0x10, 0xFFFFFF00},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> block = Call(0xE8, c.stored);
    block.resize(8, 0x90);
    UndoE8(block, c.filePosition, false);
    EXPECT_EQ(Operand(block, 1), c.expected) << c.what;
  }
}

TEST(E8Filter, HandlesE9OnlyInTheE8E9VariantAndSkipsTheOperand) {
  std::vector<std::uint8_t> block = Call(0xE9, 0x50);
  const std::vector<std::uint8_t> second = Call(0xE8, 0x50);
  block.insert(block.end(), second.begin(), second.end());
  std::vector<std::uint8_t> e8Only = block;
  UndoE8(e8Only, 0, false);
  EXPECT_EQ(Operand(e8Only, 1), 0x50u);
  EXPECT_EQ(Operand(e8Only, 6), 0x50u - 6);

  UndoE8(block, 0, true);
  EXPECT_EQ(Operand(block, 1), 0x50u - 1);
  EXPECT_EQ(Operand(block, 6), 0x50u - 6);

  // A call whose operand would run past the block's end is left alone.
  std::vector<std::uint8_t> tail{0x00, 0xE8, 0x10, 0x00, 0x00};
  UndoE8(tail, 0, true);
  EXPECT_EQ(tail, (std::vector<std::uint8_t>{0x00, 0xE8, 0x10, 0x00, 0x00}));
}

TEST(DeltaFilter, UndoesPerChannelDifferences) {
  // Three channels of 0x10, 0x20, 0x30 rising by 1 per sample, stored as negated deltas
  // channel after channel.
  const std::uint32_t channels = 3;
  std::vector<std::uint8_t> original;
  for (int sample = 0; sample < 4; ++sample) {
    for (std::uint32_t c = 0; c < channels; ++c) {
      original.push_back(static_cast<std::uint8_t>(0x10 * (c + 1) + sample));
    }
  }
  std::vector<std::uint8_t> packed;
  for (std::uint32_t c = 0; c < channels; ++c) {
    std::uint8_t previous = 0;
    for (std::size_t j = c; j < original.size(); j += channels) {
      packed.push_back(static_cast<std::uint8_t>(previous - original[j]));
      previous = original[j];
    }
  }
  std::vector<std::uint8_t> out(packed.size());
  UndoDelta(packed, out, channels);
  EXPECT_EQ(out, original);
}

TEST(RgbFilter, FirstRowAccumulatesPerChannelAndAddsGreenBack) {
  // One row (width 6 = the whole block), so no byte has one above it: each channel is a running
  // difference, then green (the byte after the red position) is added to red and blue.
  const std::vector<std::uint8_t> in{0xFF, 0xFF, 0xFE, 0x01, 0x00, 0x02};
  std::vector<std::uint8_t> out(in.size());
  UndoRgb(in, out, 6, 0);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{3, 2, 2, 3, 1, 0xFF}));
}

TEST(AudioFilter, StartsAsAPlainDeltaPerChannel) {
  // With all weights still zero the prediction is the channel's last byte. The input holds
  // channel 0's two samples (-16, 16), then channel 1's (5, -2).
  const std::vector<std::uint8_t> in{0xF0, 0x10, 0x05, 0xFE};
  std::vector<std::uint8_t> out(in.size());
  UndoAudio(in, out, 2);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0x10, 0xFB, 0x00, 0xFD}));
}

}  // namespace
